import { useState } from "preact/hooks";
import { BadgePercent, Coins, Package } from "lucide-preact";
import { Badge } from "../../components/Badge";
import { api, POIN_PER_RUPIAH_BAWAAN, RUPIAH_PER_POIN_BAWAAN, type AturanPoin, type ProductRow, type Promosi } from "../../api";
import { Field, FormDialog, TextField } from "../../components/FormDialog";
import { filterRows, ListScreen } from "../../components/ListScreen";
import { Money } from "../../components/Num";
import { NumberInput } from "../../components/NumberInput";
import { RemoveDialog } from "../../components/RemoveDialog";
import { fmtNum, fmtRp } from "../../format";
import { ProductPicker } from "./ProductPicker";
import { nowText } from "../cashier/pricing";
import {
  fromInputDateTime, newPromo, promoProblem, promoReady, promoStatus, promoValueText, STATUS_BADGE, toInputDateTime,
  windowText,
} from "./promosi";
import { useLoad } from "../../components/useLoad";
import { useRecordScreen } from "./useRecordScreen";

const TYPES: Record<string, string> = { PERSEN: "Persen (%)", NOMINAL: "Nominal (Rp)" };
const SCOPES: Record<string, string> = { TOTAL: "Total belanja", PRODUK: "Produk tertentu" };

// The choices of a selector: the usual ones, plus the record's own value when it is another
// (kept as stored; the cashier does not apply it).
function choices(usual: Record<string, string>, current: string): [string, string][] {
  const list = Object.entries(usual);
  return current in usual ? list : [...list, [current, current || "(kosong)"]];
}

function targetText(p: Promosi): string {
  if (p.scope === "TOTAL" || p.scope.trim() === "") return "Total belanja";
  if (p.scope === "PRODUK") return "Produk " + p.produkKode;
  if (p.scope === "KATEGORI") return "Kategori " + p.kategori;
  return p.scope;
}

export function PromosiScreen() {
  const [filter, setFilter] = useState("");
  const [picking, setPicking] = useState(false);
  const [productName, setProductName] = useState("");
  const [rule, setRule] = useState<AturanPoin | null>(null);
  const list = useLoad(
    () => Promise.all([api.ListPromosi(), api.GetAturanPoin()]),
    [],
    { debounceMs: 250 },
  );
  const ed = useRecordScreen<Promosi>(list.reload, list.error);
  const [rows, aturan] = list.data ?? [null, null];
  const now = nowText(new Date());
  const f = ed.form;
  // The product of a promotion is stored by code; its name is looked up for the form.
  const lookUpName = (kode: string) =>
    api
      .ListProducts(kode, 50)
      .then((found: ProductRow[] | null) => setProductName((found ?? []).find((x) => x.kode === kode)?.nama ?? ""))
      .catch(() => {});
  const problem = f ? promoProblem(f.rec) : null;

  return (
    <>
      <ListScreen
        icon={BadgePercent}
        placeholder="Cari promosi (kode / nama / produk)..."
        filter={filter}
        onFilter={setFilter}
        noun="promosi"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="Promosi Baru"
        onNew={() => {
          setProductName("");
          ed.openNew(newPromo());
        }}
        msg={ed.msg}
        rows={filterRows(rows, filter, (p) => [p.kode, p.nama, p.produkKode])}
        answered={list.data !== undefined}
        rowKey={(p) => p.kode}
        rowClass={(p) => (promoStatus(p, now) === "aktif" ? "" : "inactive")}
        emptyText="Belum ada promosi."
        columns={[
          { head: "Kode", cell: (p) => <span class="num">{p.kode}</span> },
          { head: "Nama", cell: (p) => p.nama },
          { head: "Berlaku Untuk", cell: (p) => targetText(p) },
          { head: "Potongan", align: "right", cell: (p) => <span class="num amber strong">{promoValueText(p)}</span> },
          {
            head: "Min. Belanja",
            align: "right",
            cell: (p) => (p.scope === "PRODUK" || !p.minTotal ? "—" : <Money value={p.minTotal} />),
          },
          { head: "Periode", cell: (p) => <span class="num sub">{windowText(p)}</span> },
          {
            head: "Status",
            cell: (p) => {
              const b = STATUS_BADGE[promoStatus(p, now)];
              return <Badge tone={b.tone}>{b.text}</Badge>;
            },
          },
        ]}
        onEdit={(p) => {
          setProductName("");
          ed.openEdit(p);
          if (p.produkKode) void lookUpName(p.produkKode);
        }}
        onRemove={ed.askRemove}
        canRemove={(p) => p.aktif !== 0}
        removeTitle="Nonaktifkan"
        strip={
          <div class="point-rule">
            <Coins size={16} />
            <span class="label">Aturan Poin</span>
            {aturan ? (
              <span data-testid="point-rule">
                Belanja <b class="num">{fmtRp(aturan.rupiahPerPoin)}</b> = 1 poin · penukaran <b class="num">{fmtNum(aturan.poinPerRupiah)}</b> poin = Rp 1
              </span>
            ) : (
              <span class="muted">memuat…</span>
            )}
            <button class="btn" disabled={!aturan} onClick={() => aturan && setRule({ ...aturan })}>
              Ubah Aturan Poin
            </button>
          </div>
        }
      />
      {f ? (
        <FormDialog
          title={f.isNew ? "Tambah Promosi" : "Edit Promosi · " + f.rec.kode}
          saveLabel="Simpan Promosi"
          ready={promoReady(f.rec) && problem === null}
          busy={ed.busy}
          error={f.error}
          onSave={() => ed.save((p) => api.SavePromosi(p), (p) => p.nama)}
          onClose={ed.closeForm}
        >
          <TextField label="Kode *" num readOnly={!f.isNew} value={f.rec.kode} onInput={(kode) => ed.edit({ kode })} />
          <TextField label="Nama Promosi *" value={f.rec.nama} onInput={(nama) => ed.edit({ nama })} />
          <Field label="Jenis Potongan">
            <select class="input" value={f.rec.tipe} onChange={(e) => ed.edit({ tipe: e.currentTarget.value })}>
              {choices(TYPES, f.rec.tipe).map(([v, l]) => (
                <option key={v} value={v}>
                  {l}
                </option>
              ))}
            </select>
          </Field>
          <Field label={f.rec.tipe === "NOMINAL" ? "Potongan (Rp) *" : f.rec.tipe === "PERSEN" ? "Potongan (%) *" : "Nilai *"}>
            <NumberInput decimal={f.rec.tipe !== "NOMINAL"} value={f.rec.nilai} onChange={(nilai) => ed.edit({ nilai })} />
          </Field>
          <Field label="Berlaku Untuk">
            <select
              class="input"
              value={f.rec.scope}
              onChange={(e) => {
                const scope = e.currentTarget.value;
                ed.edit(scope === "PRODUK" ? { scope } : { scope, produkKode: "" });
              }}
            >
              {choices(SCOPES, f.rec.scope).map(([v, l]) => (
                <option key={v} value={v}>
                  {l}
                </option>
              ))}
            </select>
          </Field>
          {f.rec.scope === "PRODUK" ? (
            <div class="field">
              <span class="field-label label">Produk *</span>
              <button type="button" class="btn product-choice" onClick={() => setPicking(true)}>
                <Package size={14} />
                {f.rec.produkKode ? (
                  <span class="num">{f.rec.produkKode + (productName ? " · " + productName : "")}</span>
                ) : (
                  "Pilih Produk"
                )}
              </button>
            </div>
          ) : (
            <Field label="Minimal Belanja (Rp)" note="Potongan berlaku bila belanja mencapai angka ini.">
              <NumberInput value={f.rec.minTotal} onChange={(minTotal) => ed.edit({ minTotal })} />
            </Field>
          )}
          <Field label="Mulai Berlaku" note="Kosongkan kalau langsung berlaku.">
            <input
              class="input num"
              type="datetime-local"
              step={1}
              value={toInputDateTime(f.rec.dari)}
              onInput={(e) => ed.edit({ dari: fromInputDateTime(e.currentTarget.value) })}
            />
          </Field>
          <Field label="Akhir Berlaku" note="Kosongkan kalau tanpa batas.">
            <input
              class="input num"
              type="datetime-local"
              step={1}
              value={toInputDateTime(f.rec.sampai)}
              onInput={(e) => ed.edit({ sampai: fromInputDateTime(e.currentTarget.value) })}
            />
          </Field>
          <label class="field-check wide">
            <input type="checkbox" checked={f.rec.aktif === 1} onChange={(e) => ed.edit({ aktif: e.currentTarget.checked ? 1 : 0 })} />
            Promosi aktif (dipakai kasir selama masa berlaku)
          </label>
          {problem ? <div class="field-note warn wide">{problem}</div> : null}
        </FormDialog>
      ) : null}
      {picking ? (
        <ProductPicker
          onPick={(p) => {
            setProductName(p.nama);
            ed.edit({ produkKode: p.kode });
            setPicking(false);
          }}
          onClose={() => setPicking(false)}
        />
      ) : null}
      {rule ? (
        <FormDialog
          title="Aturan Poin"
          subtitle="Berlaku untuk semua transaksi berikutnya."
          saveLabel="Simpan Aturan"
          ready
          busy={ed.busy}
          onSave={() =>
            void ed.run(() => api.SetAturanPoin(rule.rupiahPerPoin, rule.poinPerRupiah), "Aturan poin tersimpan.").then((failed) => {
              if (failed === null) setRule(null);
            })
          }
          onClose={() => setRule(null)}
          size="narrow"
        >
          <Field label="Belanja per 1 Poin (Rp)" wide note={`Kosong atau 0 kembali ke ${fmtRp(RUPIAH_PER_POIN_BAWAAN)}.`}>
            <NumberInput value={rule.rupiahPerPoin} onChange={(rupiahPerPoin) => setRule({ ...rule, rupiahPerPoin })} />
          </Field>
          <Field label="Penukaran: Poin per Rp 1" wide note={`Kosong atau 0 kembali ke ${fmtNum(POIN_PER_RUPIAH_BAWAAN)}.`}>
            <NumberInput value={rule.poinPerRupiah} onChange={(poinPerRupiah) => setRule({ ...rule, poinPerRupiah })} />
          </Field>
        </FormDialog>
      ) : null}
      {ed.removing ? (
        <RemoveDialog
          title="Nonaktifkan promosi?"
          text={"Promosi " + ed.removing.nama + " akan dimatikan dan tidak dipakai kasir lagi. Bisa diaktifkan kembali lewat Edit."}
          actionLabel="Nonaktifkan"
          busy={ed.busy}
          onConfirm={() => ed.remove((p) => api.DeletePromosi(p.kode), (p) => p.nama + " dinonaktifkan.")}
          onClose={ed.cancelRemove}
        />
      ) : null}
    </>
  );
}
