import { useState } from "preact/hooks";
import { Printer, Receipt } from "lucide-preact";
import { api, errorText, type MetodeCicilan, type SaleDetail, type SaleRow } from "../../api";
import { Banner, type Msg } from "../../components/Banner";
import { ListScreen, filterRows, type Column } from "../../components/ListScreen";
import { Modal } from "../../components/Modal";
import { moneyColumn } from "../../components/MoneyCell";
import { Money } from "../../components/Num";
import { SummaryStrip } from "../../components/SummaryStrip";
import { useLoad } from "../../components/useLoad";
import { datePart, fmtNum, fmtRp } from "../../format";
import { buttonColumn, DateFilter, ItemsTable, Pairs, PaymentHistory, SisaCell } from "./parts";
import { PaymentBox } from "./PaymentBox";
import { bonBadge, saleFilterFields, saleItemText, saleKey, saleStrip } from "./penjualan";
import { clockPart, docNumber, isCredit, todayText } from "./rules";
import "./documents.css";

// What the detail dialog shows: the detail, or the list row when the detail could not be read.
type SaleShown = Partial<SaleDetail> & Pick<SaleRow, "id" | "no">;

// Sales history: completed sales of a day (or the newest of all days), their receivables and the
// instalments taken on credit sales.
export function SalesHistory() {
  const [filter, setFilter] = useState("");
  const [date, setDate] = useState("");
  const [detail, setDetail] = useState<SaleShown | null>(null);
  const [payError, setPayError] = useState<string | null>(null);
  const list = useLoad(() => api.ListSales(date), [date], { debounceMs: 300 });
  const rows = filterRows(list.data, filter, saleFilterFields);
  const strip = saleStrip(rows);
  const today = todayText();

  const open = async (r: SaleRow) => {
    const d = await api.GetSaleDetail(saleKey(r)).catch(() => null);
    setPayError(null);
    setDetail(d ?? r);
  };

  const pay = async (id: string, jumlah: number, metode: MetodeCicilan, catatan: string) => {
    try {
      await api.BayarPiutang(id, jumlah, metode, catatan);
    } catch (e) {
      setPayError(errorText(e));
      return false;
    }
    setPayError(null);
    try {
      setDetail(await api.GetSaleDetail(id));
    } catch {
      // The dialog keeps what it showed; the list below is reloaded all the same.
    }
    list.reload();
    return true;
  };

  const columns: Column<SaleRow>[] = [
    { head: "No. Struk", cell: (r) => <span class="num">{docNumber(r)}</span> },
    { head: "Tanggal", cell: (r) => <span class="num">{datePart(r.waktu)}</span> },
    { head: "Waktu", cell: (r) => <span class="num">{clockPart(r.waktu)}</span> },
    { head: "Kasir", cell: (r) => r.kasir },
    {
      head: "Metode",
      cell: (r) => {
        const b = bonBadge(r, today);
        return (
          <span>
            {r.metode}
            {b ? <span class={`badge ${b.overdue ? "danger" : "amber"}`}>{b.text}</span> : null}
          </span>
        );
      },
    },
    { head: "Item", align: "right", cell: (r) => <span class="num">{saleItemText(r)}</span> },
    moneyColumn("Total", (r) => r.total, { tone: "green", bold: true }),
    { head: "Sisa Piutang", align: "right", cell: (r) => (isCredit(r) ? <SisaCell sisa={r.sisa} /> : <span class="muted">—</span>) },
    buttonColumn("", "Detail", open),
  ];

  return (
    <div class="docs">
      <ListScreen
        icon={Receipt}
        placeholder="Cari (no. struk / kasir / metode)..."
        filter={filter}
        onFilter={setFilter}
        noun="transaksi"
        loading={list.loading}
        onRefresh={list.reload}
        extraTools={<DateFilter value={date} onChange={setDate} today />}
        strip={
          <SummaryStrip
            items={[
              { label: "Jumlah Trx", value: fmtNum(strip.jumlah), tone: "green" },
              { label: "Total Omzet", value: fmtRp(strip.omzet), tone: "amber" },
              { label: "Sisa Piutang", value: fmtRp(strip.sisa), tone: strip.sisa > 0 ? "danger" : "muted" },
            ]}
          />
        }
        columns={columns}
        rows={rows}
        answered={list.data !== undefined}
        rowKey={(r) => saleKey(r)}
        emptyText="Belum ada transaksi untuk filter ini."
      />
      {detail ? <SaleDetailDialog d={detail} onClose={() => setDetail(null)} onPay={pay} payError={payError} /> : null}
    </div>
  );
}

function SaleDetailDialog({ d, onClose, onPay, payError }: {
  d: SaleShown;
  onClose: () => void;
  onPay: (id: string, jumlah: number, metode: MetodeCicilan, catatan: string) => Promise<boolean>;
  payError: string | null;
}) {
  const credit = isCredit(d);
  const sisa = d.sisa ?? 0;
  const [printMsg, setPrintMsg] = useState<Msg | null>(null);
  const [printing, setPrinting] = useState(false);
  // A lost receipt printed again from the stored sale, marked as a copy.
  const reprint = async () => {
    setPrinting(true);
    try {
      await api.CetakStruk(saleKey(d), true);
      setPrintMsg({ ok: true, text: `Salinan struk ${docNumber(d)} tercetak.` });
    } catch (e) {
      setPrintMsg({ ok: false, text: errorText(e) });
    } finally {
      setPrinting(false);
    }
  };
  return (
    <Modal
      title={`Detail · ${docNumber(d)}`}
      onClose={onClose}
      footer={
        <>
          <button class="btn" disabled={printing} onClick={() => void reprint()}>
            <Printer size={14} /> {printing ? "Mencetak..." : "Cetak Ulang"}
          </button>
          <button class="btn" onClick={onClose}>
            Tutup
          </button>
        </>
      }
    >
      <Banner msg={printMsg} />
      <Pairs
        items={[
          ["Tanggal", <span class="num">{d.tanggal ? datePart(d.tanggal) : datePart(d.waktu)}</span>],
          ["Waktu", <span class="num">{clockPart(d.waktu)}</span>],
          ["Kasir", d.kasir],
          ["Shift", d.shift],
          ["Metode", d.metode],
          ["Pelanggan", d.pelangganNama || "Umum"],
        ]}
      />
      <ItemsTable
        items={d.items}
        valueHead="Subtotal"
        value={(l) => l.total}
        qtyText={(l) => `${fmtNum(l.qty)} ${l.satuan}`}
        empty="Detail item tidak tersedia."
      />
      <div class="totals">
        {d.subtotal !== undefined ? (
          <div>
            <span class="label">Subtotal</span>
            <Money value={d.subtotal} />
          </div>
        ) : null}
        {(d.diskon ?? 0) > 0 ? (
          <div>
            <span class="label">Diskon</span>
            <Money value={d.diskon} />
          </div>
        ) : null}
        {d.ppn !== undefined ? (
          <div>
            <span class="label">PPN</span>
            <Money value={d.ppn} />
          </div>
        ) : null}
        <div class="grand">
          <span class="label">Total</span>
          <Money value={d.total} class="amber" />
        </div>
        <div>
          <span class="label">Status</span>
          <span>{d.status || "SELESAI"}</span>
        </div>
        {credit ? (
          <>
            <div>
              <span class="label">Jatuh Tempo</span>
              <span class="num">{d.jatuhTempo || "—"}</span>
            </div>
            <div>
              <span class="label">Dibayar</span>
              <Money value={d.dibayar} />
            </div>
            <div>
              <span class="label">Sisa Piutang</span>
              <Money value={sisa} class={sisa > 0 ? "t-danger strong" : "muted"} />
            </div>
          </>
        ) : null}
      </div>
      {credit ? <PaymentHistory title="Riwayat Cicilan" rows={d.riwayat} /> : null}
      {credit && sisa > 0 ? (
        <PaymentBox
          heading="Terima Cicilan"
          payLabel="Terima"
          sisa={sisa}
          error={payError}
          onPay={(jumlah, metode, catatan) => onPay(saleKey(d), jumlah, metode, catatan)}
        />
      ) : null}
    </Modal>
  );
}
