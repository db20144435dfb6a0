import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import { CheckCheck, PackagePlus } from "lucide-preact";
import { api, CARA_BAYAR, errorText, oneOf, type CaraBayar, type MetodeCicilan, type PembelianDetail, type PembelianRow, type SupplierRow } from "../../api";
import { Banner, type Msg } from "../../components/Banner";
import { DateField } from "../../components/DateField";
import { ListScreen, filterRows, type Column } from "../../components/ListScreen";
import { Modal } from "../../components/Modal";
import { moneyColumn } from "../../components/MoneyCell";
import { Money } from "../../components/Num";
import { SummaryStrip } from "../../components/SummaryStrip";
import { useLoad } from "../../components/useLoad";
import { datePart, fmtNum, fmtRp } from "../../format";
import { emptyPurchaseLine, purchaseItems } from "./lines";
import { keyed, LinesEditor, type EditLine } from "./LinesEditor";
import { CreateDialog, DateFilter, ItemsTable, Pairs, PaymentHistory, SisaCell, useBanner, useCreate, type CreateHooks } from "./parts";
import { PaymentBox } from "./PaymentBox";
import { canReceive, creditBadge, DITERIMA, paidText, purchaseFilterFields, purchaseStrip, receivedText, showsPayables } from "./pembelian";
import { caraBayarOf, docNumber, isCredit, isOverdue, KREDIT, TUNAI, todayText } from "./rules";
import "./documents.css";

// What the detail dialog shows: the detail, or the list row when the detail could not be read.
type PurchaseShown = PembelianRow & Partial<Pick<PembelianDetail, "items" | "riwayat">>;

// Purchases: orders to suppliers, receiving the goods, and paying credit orders off.
export function Purchases() {
  const [filter, setFilter] = useState("");
  const [date, setDate] = useState("");
  const banner = useBanner();
  const { msg, dialogMsg, say, freshDialog } = banner;
  const [detail, setDetail] = useState<PurchaseShown | null>(null);
  const list = useLoad(() => Promise.all([api.ListPurchases(date), api.ListSupplier()]), [date], { debounceMs: 300 });
  const create = useCreate(banner, "Pesanan dibuat", list.reload);
  const rows = filterRows(list.data?.[0], filter, purchaseFilterFields);
  const suppliers = list.data?.[1] ?? [];
  const strip = purchaseStrip(rows);
  const today = todayText();

  const receive = async (r: PembelianRow) => {
    try {
      await api.ReceivePurchase(r.id);
      say({ ok: true, text: receivedText(r) });
      list.reload();
    } catch (e) {
      say({ ok: false, text: errorText(e) });
    }
  };

  const open = async (r: PembelianRow) => {
    const d = await api.GetPurchaseDetail(r.id).catch(() => null);
    freshDialog();
    setDetail(d ?? r);
  };

  const pay = async (id: string, jumlah: number, metode: MetodeCicilan, catatan: string) => {
    let sisa: number;
    try {
      sisa = await api.BayarHutang(id, jumlah, metode, catatan);
    } catch (e) {
      say({ ok: false, text: errorText(e) }, true);
      return false;
    }
    say({ ok: true, text: paidText(sisa) }, true);
    try {
      setDetail(await api.GetPurchaseDetail(id));
    } catch {
      // The dialog keeps what it showed.
    }
    list.reload();
    return true;
  };

  const columns: Column<PembelianRow>[] = [
    { head: "No. PO", cell: (r) => <span class="num">{docNumber(r)}</span> },
    { head: "Tanggal", cell: (r) => <span class="num">{datePart(r.tanggal)}</span> },
    { head: "Supplier", cell: (r) => r.supplierNama },
    {
      head: "Status",
      cell: (r) => {
        const k = creditBadge(r, today);
        return (
          <span class="badges">
            <span class={`badge ${r.status === DITERIMA ? "ok" : "amber"}`}>{r.status}</span>
            {k ? <span class={`badge ${k.overdue ? "danger" : "amber"}`}>{k.text}</span> : null}
          </span>
        );
      },
    },
    { head: "Item", align: "right", cell: (r) => <span class="num">{r.itemCount ? fmtNum(r.itemCount) : "—"}</span> },
    moneyColumn("Total", (r) => r.total),
    {
      head: "Sisa Hutang",
      align: "right",
      cell: (r) =>
        isCredit(r) ? (
          <>
            <SisaCell sisa={r.sisa} />
            {isOverdue(r, today) ? <span class="badge danger">LEWAT {r.jatuhTempo}</span> : null}
          </>
        ) : (
          <span class="muted">—</span>
        ),
    },
    {
      head: "Aksi",
      align: "right",
      cell: (r) => (
        <span class="row-actions">
          <button class="btn" onClick={() => void open(r)}>
            Detail
          </button>
          {canReceive(r) ? (
            <button class="btn primary" onClick={() => void receive(r)}>
              <CheckCheck size={14} /> Terima
            </button>
          ) : null}
        </span>
      ),
    },
  ];

  return (
    <div class="docs">
      <ListScreen
        icon={PackagePlus}
        placeholder="Cari (no. PO / supplier / status)..."
        filter={filter}
        onFilter={setFilter}
        noun="PO"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="PO Baru"
        onNew={create.start}
        msg={msg}
        extraTools={<DateFilter value={date} onChange={setDate} />}
        strip={
          <SummaryStrip
            items={[
              { label: "Jumlah PO", value: fmtNum(strip.jumlah), tone: "green" },
              { label: "Total Pembelian", value: fmtRp(strip.total), tone: "amber" },
              { label: "Sisa Hutang", value: fmtRp(strip.sisa), tone: strip.sisa > 0 ? "danger" : "muted" },
            ]}
          />
        }
        columns={columns}
        rows={rows}
        answered={list.data !== undefined}
        rowKey={(r) => r.id}
        emptyText="Belum ada penerimaan pembelian."
      />
      {detail ? <PurchaseDetailDialog d={detail} msg={dialogMsg} onClose={() => setDetail(null)} onPay={pay} /> : null}
      {create.open ? <PurchaseForm suppliers={suppliers} {...create.hooks} /> : null}
    </div>
  );
}

function PurchaseDetailDialog({ d, msg, onClose, onPay }: {
  d: PurchaseShown;
  msg: Msg | null;
  onClose: () => void;
  onPay: (id: string, jumlah: number, metode: MetodeCicilan, catatan: string) => Promise<boolean>;
}) {
  const credit = isCredit(d);
  return (
    <Modal
      title={`Detail PO · ${docNumber(d)}`}
      onClose={onClose}
      footer={
        <button class="btn" onClick={onClose}>
          Tutup
        </button>
      }
    >
      <Banner msg={msg} />
      <Pairs
        items={[
          ["Tanggal", <span class="num">{datePart(d.tanggal)}</span>],
          ["Supplier", d.supplierNama],
          ["Status", d.status],
          ["Cara Bayar", caraBayarOf(d)],
          ...(credit
            ? ([
                ["Jatuh Tempo", <span class="num">{d.jatuhTempo || "—"}</span>],
                ["Dibayar", <Money value={d.dibayar} />],
                ["Sisa Hutang", <Money value={d.sisa} class={d.sisa > 0 ? "t-danger strong" : "muted"} />],
              ] as [string, ComponentChildren][])
            : []),
          ...(d.catatan ? ([["Catatan", d.catatan, "wide"]] as [string, ComponentChildren, "wide"][]) : []),
        ]}
      />
      <div class="label section-head">Items</div>
      <ItemsTable items={d.items} valueHead="Harga" value={(l) => l.harga} empty="Detail item tidak tersedia di mode ini." />
      <div class="totals">
        <div>
          <span class="label">Subtotal</span>
          <Money value={d.subtotal} />
        </div>
        <div class="grand">
          <span class="label">Total</span>
          <Money value={d.total} class="amber" />
        </div>
      </div>
      {credit ? <PaymentHistory title="Riwayat Pembayaran" rows={d.riwayat} /> : null}
      {showsPayables(d) ? <PaymentBox heading="Bayar Hutang" payLabel="Bayar" sisa={d.sisa} onPay={(j, m, c) => onPay(d.id, j, m, c)} /> : null}
    </Modal>
  );
}

function PurchaseForm({ suppliers, ...hooks }: CreateHooks & { suppliers: SupplierRow[] }) {
  const [supplier, setSupplier] = useState("");
  const [lines, setLines] = useState<EditLine[]>(() => [keyed(emptyPurchaseLine())]);
  const [caraBayar, setCaraBayar] = useState<CaraBayar>(TUNAI);
  const [jatuhTempo, setJatuhTempo] = useState("");
  const [catatan, setCatatan] = useState("");

  return (
    <CreateDialog
      {...hooks}
      title="Pesanan Pembelian Baru"
      size="wide"
      submitLabel="Buat Pesanan"
      canSubmit={supplier !== "" && lines.length > 0}
      submit={() => api.CreatePurchase(supplier, purchaseItems(lines), catatan, caraBayar, caraBayar === KREDIT ? jatuhTempo : "")}
    >
      <div class="form-grid">
        <label class="field">
          <span class="label">Supplier *</span>
          <select class="input" value={supplier} onChange={(e) => setSupplier(e.currentTarget.value)}>
            <option value="">— Pilih supplier —</option>
            {suppliers.map((s) => (
              <option value={s.kode}>{s.nama}</option>
            ))}
          </select>
        </label>
        <label class="field">
          <span class="label">Cara Bayar *</span>
          <select class="input" value={caraBayar} onChange={(e) => setCaraBayar(oneOf(CARA_BAYAR, e.currentTarget.value))}>
            <option value={TUNAI}>TUNAI — lunas saat terima</option>
            <option value={KREDIT}>KREDIT — bayar bertahap</option>
          </select>
        </label>
        {caraBayar === KREDIT ? (
          <label class="field">
            <span class="label">Jatuh Tempo *</span>
            <DateField label="Jatuh Tempo *" value={jatuhTempo} onChange={setJatuhTempo} min={todayText()} />
          </label>
        ) : null}
      </div>
      <LinesEditor lines={lines} update={setLines} price="beli" blank={emptyPurchaseLine} />
      <label class="field">
        <span class="label">Catatan</span>
        <input class="input" placeholder="cth: Metode kredit, riwayat pengiriman..." value={catatan} onInput={(e) => setCatatan(e.currentTarget.value)} />
      </label>
    </CreateDialog>
  );
}
