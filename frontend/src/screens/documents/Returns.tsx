import { useEffect, useRef, useState } from "preact/hooks";
import { Undo2 } from "lucide-preact";
import { app, errorText } from "../../bridge";
import { Banner, type Msg } from "../../components/Banner";
import { useAlive, useDebouncedEffect } from "../../components/hooks";
import { ListScreen, filterRows, type Column } from "../../components/ListScreen";
import { Modal } from "../../components/Modal";
import { Money } from "../../components/Num";
import { SummaryStrip } from "../../components/SummaryStrip";
import { useFrame } from "../../frame";
import { datePart, fmtNum, fmtRp } from "../../format";
import { emptyReturLine, filledLines, isTaken, returItems, takeOver } from "./lines";
import { keyed, LinesEditor, type EditLine } from "./LinesEditor";
import { useLoad } from "./load";
import { DateFilter, ItemsTable, Pairs } from "./parts";
import { returFilterFields, returLineValue, returStrip, returTexts, type ReturTipe } from "./retur";
import { docNumber } from "./rules";
import "./documents.css";

interface ReturRow {
  id: string;
  no: string;
  waktu: string;
  tanggal: string;
  tipe: string;
  refId: string;
  kasir: string;
  total: number;
  alasan: string;
  itemCount: number;
}

interface ReturDetail extends ReturRow {
  items?: { kode: string; nama: string; qty: number; harga: number; total: number }[] | null;
}

// Returns of one type: sales returns (goods back from a customer) or purchase returns (goods back
// to a supplier).
export function Returns({ tipe }: { tipe: ReturTipe }) {
  const t = returTexts(tipe);
  const [filter, setFilter] = useState("");
  const [date, setDate] = useState("");
  const [msg, setMsg] = useState<Msg | null>(null);
  const [formMsg, setFormMsg] = useState<Msg | null>(null);
  const [detail, setDetail] = useState<ReturDetail | null>(null);
  const [creating, setCreating] = useState(false);
  const alive = useAlive();
  const list = useLoad(() => app().ListRetur(tipe, date) as Promise<ReturRow[] | null>, [tipe, date]);
  const rows = filterRows(list.data, filter, returFilterFields);
  const strip = returStrip(rows);

  const open = async (r: ReturRow) => {
    let d: ReturDetail | null = null;
    try {
      d = await app().GetReturDetail(r.id);
    } catch {
      d = null;
    }
    if (alive.current) setDetail(d ?? { ...r, items: null });
  };

  const columns: Column<ReturRow>[] = [
    { head: "No. Retur", cell: (r) => <span class="num">{docNumber(r)}</span> },
    { head: "Tanggal", cell: (r) => <span class="num">{datePart(r.tanggal)}</span> },
    { head: "Referensi", cell: (r) => <span class="num">{r.refId || "—"}</span> },
    { head: "Kasir", cell: (r) => r.kasir },
    { head: "Alasan", cell: (r) => r.alasan || "—" },
    { head: "Item", align: "right", cell: (r) => <span class="num">{fmtNum(r.itemCount)}</span> },
    { head: "Nilai", align: "right", cell: (r) => <Money value={r.total} /> },
    {
      head: "",
      align: "right",
      cell: (r) => (
        <button class="btn" onClick={() => open(r)}>
          Detail
        </button>
      ),
    },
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
        onNew={() => {
          setFormMsg(null);
          setCreating(true);
        }}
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
        rowKey={(r) => r.id}
        emptyText={t.empty}
      />
      {detail ? <ReturDetailDialog d={detail} onClose={() => setDetail(null)} /> : null}
      {creating ? (
        <ReturForm
          tipe={tipe}
          msg={formMsg}
          onClose={() => setCreating(false)}
          onCreated={(no) => {
            setMsg({ ok: true, text: `Retur dibuat: ${no}` });
            setCreating(false);
            list.reload();
          }}
          onFailed={(text) => {
            const m = { ok: false, text };
            setMsg(m);
            setFormMsg(m);
          }}
        />
      ) : null}
    </div>
  );
}

function ReturDetailDialog({ d, onClose }: { d: ReturDetail; onClose: () => void }) {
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

interface SoldSale {
  id: string;
  no: string;
  items: { kode: string; nama: string; harga: number; qty: number }[] | null;
}

// The sale a sales return's reference names, once the reference has rested 300 ms; none while it
// names no sale. Answers for an older reference are dropped.
function useReferredSale(ref: string, enabled: boolean): SoldSale | null {
  const [sale, setSale] = useState<SoldSale | null>(null);
  const seq = useRef(0);
  const alive = useAlive();
  // A lookup still running for an older reference is dropped as soon as the reference changes.
  useEffect(() => {
    seq.current++;
  }, [ref, enabled]);
  useDebouncedEffect(
    () => {
      const my = ++seq.current;
      const q = ref.trim();
      if (!enabled || q === "") return setSale(null);
      const show = (d: SoldSale | null) => {
        if (alive.current && my === seq.current) setSale(d && (d.items ?? []).length > 0 ? d : null);
      };
      app().GetSaleDetail(q).then(show, () => show(null));
    },
    300,
    [ref, enabled],
  );
  return sale;
}

function ReturForm({ tipe, msg, onClose, onCreated, onFailed }: {
  tipe: ReturTipe;
  msg: Msg | null;
  onClose: () => void;
  onCreated: (no: string) => void;
  onFailed: (text: string) => void;
}) {
  const t = returTexts(tipe);
  const { session } = useFrame();
  const [ref, setRef] = useState("");
  const [kasir, setKasir] = useState(session.kasir);
  const [lines, setLines] = useState<EditLine[]>(() => [keyed(emptyReturLine())]);
  const [alasan, setAlasan] = useState("");
  const [busy, setBusy] = useState(false);
  const alive = useAlive();
  const sale = useReferredSale(ref, tipe === "PENJUALAN");

  const save = async () => {
    setBusy(true);
    try {
      const op = tipe === "PENJUALAN" ? "CreateReturPenjualan" : "CreateReturPembelian";
      const no: string = await app()[op](ref, kasir, alasan, returItems(lines));
      onCreated(no);
    } catch (e) {
      onFailed(errorText(e));
    } finally {
      if (alive.current) setBusy(false);
    }
  };

  return (
    <Modal
      title={t.title}
      size="wide"
      onClose={onClose}
      footer={
        <>
          <button class="btn" onClick={onClose}>
            Batal
          </button>
          <button class="btn primary" disabled={busy || filledLines(lines).length === 0} onClick={save}>
            Simpan Retur
          </button>
        </>
      }
    >
      <Banner msg={msg} />
      <div class="form-grid">
        <label class="field">
          <span class="label">{t.refLabel}</span>
          <input class="input num" placeholder={t.refPlaceholder} value={ref} onInput={(e) => setRef(e.currentTarget.value)} />
        </label>
        <label class="field">
          <span class="label">Kasir</span>
          <input class="input" value={kasir} onInput={(e) => setKasir(e.currentTarget.value)} />
        </label>
      </div>
      {sale ? (
        <div class="sold-lines" data-testid="sold-lines">
          <div class="label section-head">Item penjualan {docNumber(sale)}</div>
          {(sale.items ?? []).map((s, i) => {
            const asal = `${sale.id}#${i}`;
            return (
              <div class="sold-line" key={asal}>
                <span class="num muted">{s.kode}</span>
                <span class="name">{s.nama}</span>
                <span class="num">
                  {fmtNum(s.qty)} × {fmtRp(s.harga)}
                </span>
                <button class="btn" disabled={isTaken(lines, asal)} onClick={() => setLines((ls) => takeOver(ls, asal, s).map((l) => ("key" in l ? (l as EditLine) : keyed(l))))}>
                  Ambil
                </button>
              </div>
            );
          })}
        </div>
      ) : null}
      <LinesEditor lines={lines} update={setLines} price={tipe === "PENJUALAN" ? "jual" : "beli"} blank={emptyReturLine} />
      <label class="field">
        <span class="label">Alasan</span>
        <input class="input" placeholder="cth: barang rusak, salah kirim..." value={alasan} onInput={(e) => setAlasan(e.currentTarget.value)} />
      </label>
    </Modal>
  );
}
