import { useState } from "preact/hooks";
import { Undo2 } from "lucide-preact";
import { api, errorText, type ReturDetail, type ReturRow, type ReturSisa } from "../../api";
import { ListScreen, filterRows, type Column } from "../../components/ListScreen";
import { Modal } from "../../components/Modal";
import { moneyColumn } from "../../components/MoneyCell";
import { Money } from "../../components/Num";
import { SummaryStrip } from "../../components/SummaryStrip";
import { useLoad } from "../../components/useLoad";
import { useFrame } from "../../frame";
import { datePart, fmtNum, fmtRp } from "../../format";
import { emptyReturLine, filledLines, isTaken, returItems, takeOver } from "./lines";
import { keyed, LinesEditor, type EditLine } from "./LinesEditor";
import { buttonColumn, CreateDialog, DateFilter, ItemsTable, Pairs, useBanner, useCreate, type CreateHooks } from "./parts";
import { returFilterFields, returLineValue, returStrip, returTexts, saleRefFromScan, sisaText, takenFrom, type ReturTipe } from "./retur";
import { docNumber } from "./rules";
import "./documents.css";

// What the detail dialog shows: the detail, or the list row when the detail could not be read.
type ReturShown = ReturRow & Partial<Pick<ReturDetail, "items">>;

// Returns of one type: sales returns (goods back from a customer) or purchase returns (goods back
// to a supplier).
export function Returns({ tipe }: { tipe: ReturTipe }) {
  const t = returTexts(tipe);
  const [filter, setFilter] = useState("");
  const [date, setDate] = useState("");
  const banner = useBanner();
  const { msg } = banner;
  const [detail, setDetail] = useState<ReturShown | null>(null);
  const list = useLoad(() => api.ListRetur(tipe, date), [tipe, date], { debounceMs: 300 });
  const create = useCreate(banner, "Retur dibuat", list.reload);
  const rows = filterRows(list.data, filter, returFilterFields);
  const strip = returStrip(rows);

  const open = async (r: ReturRow) => {
    setDetail((await api.GetReturDetail(r.id).catch(() => null)) ?? r);
  };

  const columns: Column<ReturRow>[] = [
    { head: "No. Retur", cell: (r) => <span class="num">{docNumber(r)}</span> },
    { head: "Tanggal", cell: (r) => <span class="num">{datePart(r.tanggal)}</span> },
    { head: "Referensi", cell: (r) => <span class="num">{r.refId || "—"}</span> },
    { head: "Kasir", cell: (r) => r.kasir },
    { head: "Alasan", cell: (r) => r.alasan || "—" },
    { head: "Item", align: "right", cell: (r) => <span class="num">{fmtNum(r.itemCount)}</span> },
    moneyColumn("Nilai", (r) => r.total),
    buttonColumn("", "Detail", open),
  ];

  return (
    <div class="docs">
      <ListScreen
        icon={Undo2}
        placeholder="Cari (no. retur / ref / alasan)..."
        filter={filter}
        onFilter={setFilter}
        noun="retur"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="Buat Retur"
        onNew={create.start}
        msg={msg}
        extraTools={<DateFilter value={date} onChange={setDate} />}
        strip={
          <SummaryStrip
            items={[
              { label: "Jumlah Retur", value: fmtNum(strip.jumlah), tone: "green" },
              { label: "Total Nilai", value: fmtRp(strip.total), tone: "amber" },
            ]}
          />
        }
        columns={columns}
        rows={rows}
        answered={list.data !== undefined}
        rowKey={(r) => r.id}
        emptyText={t.empty}
      />
      {detail ? <ReturDetailDialog d={detail} onClose={() => setDetail(null)} /> : null}
      {create.open ? <ReturForm tipe={tipe} {...create.hooks} /> : null}
    </div>
  );
}

function ReturDetailDialog({ d, onClose }: { d: ReturShown; onClose: () => void }) {
  return (
    <Modal
      title={`Detail Retur · ${docNumber(d)}`}
      onClose={onClose}
      footer={
        <button class="btn" onClick={onClose}>
          Tutup
        </button>
      }
    >
      <Pairs
        items={[
          ["Tanggal", <span class="num">{datePart(d.tanggal)}</span>],
          ["Referensi", <span class="num">{d.refId || "—"}</span>],
          ["Kasir", d.kasir],
          ["Total Nilai", <Money value={d.total} class="amber" />],
          ["Alasan", d.alasan || "—", "wide"],
        ]}
      />
      <div class="label section-head">Items</div>
      <ItemsTable items={d.items} valueHead="Nilai" value={returLineValue} empty="Items tidak tersedia di mode ini." />
    </Modal>
  );
}

// The document a return's reference names (the sale, or the received purchase) with what may still
// come back of each product, read once the reference has rested 300 ms; the program's refusal when
// it names none ("No. struk tidak ditemukan").
interface Referred {
  q: string;
  lines: ReturSisa[] | null;
  error: string | null;
}

function useReferredDocument(tipe: ReturTipe, ref: string) {
  const q = ref.trim();
  const found = useLoad<Referred>(
    () =>
      q === ""
        ? Promise.resolve({ q, lines: null, error: null })
        : api.ListReturSisa(tipe, q).then(
            (lines) => ({ q, lines: lines ?? [], error: null }),
            (e: unknown) => ({ q, lines: null, error: errorText(e) }),
          ),
    [tipe, q],
    { debounceMs: 300 },
  );
  // An answer for a reference typed before is no answer for this one.
  const answer = found.data?.q === q ? found.data : null;
  return { lines: answer?.lines ?? null, error: answer?.error ?? null };
}

function ReturForm({ tipe, ...hooks }: CreateHooks & { tipe: ReturTipe }) {
  const t = returTexts(tipe);
  const { session } = useFrame();
  const [ref, setRef] = useState("");
  const [kasir, setKasir] = useState(session.kasir);
  const [lines, setLines] = useState<EditLine[]>(() => [keyed(emptyReturLine())]);
  const [alasan, setAlasan] = useState("");
  const doc = useReferredDocument(tipe, ref);

  const submit = () => {
    const items = returItems(lines);
    return tipe === "PENJUALAN" ? api.CreateReturPenjualan(ref, kasir, alasan, items) : api.CreateReturPembelian(ref, kasir, alasan, items);
  };

  return (
    <CreateDialog {...hooks} title={t.title} size="wide" submitLabel="Simpan Retur" canSubmit={filledLines(lines).length > 0} submit={submit}>
      <div class="form-grid">
        <label class="field">
          <span class="label">{t.refLabel}</span>
          <input
            class="input num"
            name="ref"
            placeholder={t.refPlaceholder}
            value={ref}
            onInput={(e) => setRef(tipe === "PENJUALAN" ? saleRefFromScan(e.currentTarget.value) : e.currentTarget.value)}
          />
          {doc.error ? (
            <span class="field-note t-danger" role="alert" data-testid="ref-error">
              {doc.error}
            </span>
          ) : null}
        </label>
        <label class="field">
          <span class="label">Kasir</span>
          <input class="input" value={kasir} onInput={(e) => setKasir(e.currentTarget.value)} />
        </label>
      </div>
      {doc.lines && doc.lines.length > 0 ? (
        <div class="sold-lines" data-testid="sold-lines">
          <div class="label section-head">
            {t.docLines} {ref.trim()}
          </div>
          {doc.lines.map((d, i) => {
            const asal = `${ref.trim()}#${i}`;
            return (
              <div class="sold-line" key={asal}>
                <span class="num muted">{d.kode}</span>
                <span class="name">{d.nama}</span>
                <span class="num">
                  {sisaText(d)} × {fmtRp(d.harga)}
                </span>
                <button
                  class="btn"
                  disabled={d.sisa <= 0 || isTaken(lines, asal)}
                  onClick={() => setLines((ls) => takeOver(ls, asal, takenFrom(d)).map((l) => ("key" in l ? (l as EditLine) : keyed(l))))}
                >
                  Ambil
                </button>
              </div>
            );
          })}
        </div>
      ) : null}
      <LinesEditor
        lines={lines}
        update={setLines}
        price={tipe === "PENJUALAN" ? "jual" : "beli"}
        blank={emptyReturLine}
        doc={{ lines: doc.lines, notOnDoc: t.notOnDoc }}
      />
      <label class="field">
        <span class="label">Alasan</span>
        <input class="input" placeholder="cth: barang rusak, salah kirim..." value={alasan} onInput={(e) => setAlasan(e.currentTarget.value)} />
      </label>
    </CreateDialog>
  );
}
