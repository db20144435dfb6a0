import { useState } from "preact/hooks";
import { Crown } from "lucide-preact";
import { InactiveMark } from "../../components/Badge";
import { api, type LevelPelanggan } from "../../api";
import { Field, FormDialog, TextField } from "../../components/FormDialog";
import { filterRows, ListScreen } from "../../components/ListScreen";
import { NumberInput } from "../../components/NumberInput";
import { RemoveDialog } from "../../components/RemoveDialog";
import { fmtNum } from "../../format";
import { filledTrimmed, fmtDec } from "./forms";
import { customerLevelProblem, priceLevelName } from "./levels";
import { newCustomerLevel, nextOrder } from "./records";
import { useLoad } from "../../components/useLoad";
import { useRecordScreen } from "./useRecordScreen";

export function LevelPelangganScreen() {
  const [filter, setFilter] = useState("");
  const list = useLoad(
    () => Promise.all([api.ListLevelPelanggan(), api.ListLevelHarga()]),
    [],
    { debounceMs: 250 },
  );
  const ed = useRecordScreen<LevelPelanggan>(list.reload, list.error);
  const [rows, priceLevels] = list.data ?? [null, null];
  const f = ed.form;
  const problem = f ? customerLevelProblem(f.rec) : null;
  return (
    <>
      <ListScreen
        icon={Crown}
        placeholder="Cari level pelanggan (kode / nama)..."
        filter={filter}
        onFilter={setFilter}
        noun="level"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="Level Baru"
        onNew={() => ed.openNew(newCustomerLevel(nextOrder(rows)))}
        msg={ed.msg}
        rows={filterRows(rows, filter, (l) => [l.nama, l.kode])}
        answered={list.data !== undefined}
        rowKey={(l) => l.kode}
        rowClass={(l) => (l.aktif === 0 ? "inactive" : "")}
        emptyText="Belum ada level pelanggan."
        columns={[
          { head: "Kode", cell: (l) => <span class="num">{l.kode}</span> },
          {
            head: "Nama",
            cell: (l) => (
              <>
                {l.nama}
                <InactiveMark aktif={l.aktif} />
              </>
            ),
          },
          { head: "Diskon", align: "right", cell: (l) => <span class="num amber">{fmtDec(l.diskonPersen)}%</span> },
          { head: "Min. Poin", align: "right", cell: (l) => <span class="num">{fmtNum(l.minPoin)}</span> },
          { head: "Pengali Poin", align: "right", cell: (l) => <span class="num green">×{fmtDec(l.poinMultiplier)}</span> },
          { head: "Level Harga", cell: (l) => priceLevelName(priceLevels, l.hargaLevelId) },
          { head: "Urutan", align: "right", cell: (l) => <span class="num muted">{l.urutan}</span> },
        ]}
        onEdit={ed.openEdit}
        onRemove={ed.askRemove}
        canRemove={(l) => l.aktif !== 0}
        removeTitle="Nonaktifkan"
      />
      {f ? (
        <FormDialog
          title={f.isNew ? "Tambah Level Pelanggan" : "Edit Level Pelanggan · " + f.rec.kode}
          saveLabel="Simpan"
          ready={filledTrimmed(f.rec.kode, f.rec.nama) && problem === null}
          busy={ed.busy}
          error={f.error}
          onSave={() => ed.save((l) => api.SaveLevelPelanggan(l), (l) => l.nama)}
          onClose={ed.closeForm}
        >
          <TextField label="Kode *" num readOnly={!f.isNew} value={f.rec.kode} onInput={(kode) => ed.edit({ kode })} />
          <TextField label="Nama *" value={f.rec.nama} onInput={(nama) => ed.edit({ nama })} />
          <Field label="Diskon (%)" note={problem ? <span class="warn">{problem}</span> : "Potongan dari total belanja pelanggan di level ini."}>
            <NumberInput decimal value={f.rec.diskonPersen} onChange={(diskonPersen) => ed.edit({ diskonPersen })} />
          </Field>
          <Field label="Minimal Poin" note="Patokan saja; pelanggan tidak dipindah level otomatis.">
            <NumberInput value={f.rec.minPoin} onChange={(minPoin) => ed.edit({ minPoin })} />
          </Field>
          <Field label="Pengali Poin" note="Kosong atau 0 disimpan sebagai 1.">
            <NumberInput decimal value={f.rec.poinMultiplier} onChange={(poinMultiplier) => ed.edit({ poinMultiplier })} />
          </Field>
          <Field label="Level Harga">
            <select
              class="input"
              value={f.rec.hargaLevelId === null ? "" : String(f.rec.hargaLevelId)}
              onChange={(e) => ed.edit({ hargaLevelId: e.currentTarget.value === "" ? null : Number(e.currentTarget.value) })}
            >
              <option value="">— tanpa level harga —</option>
              {(priceLevels ?? []).map((l) => (
                <option key={l.id} value={String(l.id)}>
                  {l.nama + (l.aktif === 0 ? " (nonaktif)" : "")}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Urutan">
            <NumberInput value={f.rec.urutan} onChange={(urutan) => ed.edit({ urutan })} />
          </Field>
          <label class="field-check">
            <input type="checkbox" checked={f.rec.aktif === 1} onChange={(e) => ed.edit({ aktif: e.currentTarget.checked ? 1 : 0 })} />
            Level aktif
          </label>
        </FormDialog>
      ) : null}
      {ed.removing ? (
        <RemoveDialog
          title="Nonaktifkan level pelanggan?"
          text={
            "Level " +
            ed.removing.nama +
            " akan dinonaktifkan. Pelanggan yang sudah memakainya tetap mendapat diskon, pengali poin dan level harganya."
          }
          actionLabel="Nonaktifkan"
          busy={ed.busy}
          onConfirm={() => ed.remove((l) => api.DeleteLevelPelanggan(l.kode), (l) => l.nama + " dinonaktifkan.")}
          onClose={ed.cancelRemove}
        />
      ) : null}
    </>
  );
}
