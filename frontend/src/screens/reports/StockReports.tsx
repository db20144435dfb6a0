// The on-screen reports of stock, purchases and stock movement: figures, grouped panels and a
// detail table filtered in the page.
import type { ComponentChildren } from "preact";
import { useEffect, useState } from "preact/hooks";
import { ChevronDown, ChevronRight, Search } from "lucide-preact";
import { api, type LaporanPembelianRow } from "../../api";
import { useLoad, type Loaded } from "../../components/useLoad";
import { Money, Num } from "../../components/Num";
import { datePart, fmtNum as fmtQty } from "../../format";
import { itemFor, type NavKey } from "../../nav";
import { Cards, EmptyRow, GroupTable, Panel, ReportBody, ReportToolbar, usePeriode } from "./parts";
import { monthToDate } from "./period";
import { filterByProduct, filterPurchases, statusTone, supplierLabel, toggleOpen } from "./stock";

function FilterField({ placeholder, value, onChange }: { placeholder: string; value: string; onChange: (v: string) => void }) {
  return (
    <label class="search panel-search">
      <Search size={13} />
      <input class="input" placeholder={placeholder} value={value} onInput={(e) => onChange((e.target as HTMLInputElement).value)} />
    </label>
  );
}

// The frame of an on-screen report: its toolbar with the filters and "Muat", then the report.
function OnScreenReport<T>(p: {
  view: NavKey;
  title: string;
  report: Loaded<T>;
  idle: string;
  filters: ComponentChildren;
  ready?: boolean;
  children: (data: T) => ComponentChildren;
}) {
  return (
    <div class="report-screen" data-kind={p.view}>
      <ReportToolbar icon={itemFor(p.view).icon} title={p.title} loading={p.report.loading} onLoad={p.report.reload} ready={p.ready}>
        {p.filters}
      </ReportToolbar>
      <div class="report-content">
        <ReportBody data={p.report.data} error={p.report.error} loading={p.report.loading} idle={p.idle}>
          {p.children}
        </ReportBody>
      </div>
    </div>
  );
}

export function LaporanStokScreen() {
  const [kategori, setKategori] = useState("");
  const [names, setNames] = useState<string[]>([]);
  const [q, setQ] = useState("");
  useEffect(() => {
    api
      .ListKategori()
      .then((rows) => setNames(rows.map((r) => r.nama)))
      .catch(() => setNames([]));
  }, []);
  const report = useLoad(() => api.GetLaporanStok(kategori), [kategori], { debounceMs: 300 });
  return (
    <OnScreenReport
      view="laporan-stok"
      title="LAPORAN STOK"
      report={report}
      idle="Pilih kategori lalu tekan Muat."
      filters={
        <label class="field">
          <span class="label">Kategori</span>
          <select class="input" value={kategori} onChange={(e) => setKategori((e.target as HTMLSelectElement).value)}>
            <option value="">Semua</option>
            {names.map((n) => (
              <option value={n}>{n}</option>
            ))}
          </select>
        </label>
      }
    >
      {(r) => {
        const rows = filterByProduct(r.baris, q);
        return (
          <>
            <Cards
              items={[
                { label: "Total Produk", value: <Num value={r.totalProduk} /> },
                { label: "Total Stok", value: <Num value={r.totalStok} /> },
                { label: "Nilai Persediaan", value: <Money value={r.nilaiPersediaan} />, tone: "green" },
                { label: "Menipis", value: <Num value={r.stokMenipis} />, tone: r.stokMenipis > 0 ? "amber" : undefined },
                { label: "Kosong", value: <Num value={r.stokKosong} />, tone: r.stokKosong > 0 ? "red" : undefined },
              ]}
            />
            <Panel title="Detail Stok" tools={<FilterField placeholder="Cari nama / kode produk..." value={q} onChange={setQ} />}>
              <table class="grid">
                <thead>
                  <tr>
                    <th>Produk</th>
                    <th>Kategori</th>
                    <th class="right">Stok</th>
                    <th class="right">Min</th>
                    <th class="right">Harga Beli</th>
                    <th class="right">Harga Jual</th>
                    <th class="right">Nilai Stok</th>
                    <th>Status</th>
                  </tr>
                </thead>
                <tbody>
                  {rows.length === 0 ? <EmptyRow span={8} /> : null}
                  {rows.map((s) => (
                    <tr>
                      <td>
                        <div>{s.nama}</div>
                        <div class="sub num">{s.kode}</div>
                      </td>
                      <td>{s.kategori || "-"}</td>
                      <td class="right">
                        <Num value={s.stok} /> <span class="muted">{s.satuan}</span>
                      </td>
                      <td class="right">
                        <Num value={s.stokMin} />
                      </td>
                      <td class="right">
                        <Money value={s.hargaBeli} />
                      </td>
                      <td class="right">
                        <Money value={s.hargaJual} />
                      </td>
                      <td class="right">
                        <Money value={s.nilaiStok} class="green" />
                      </td>
                      <td class={`status ${statusTone(s.status)}`}>{s.status.toUpperCase()}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </Panel>
          </>
        );
      }}
    </OnScreenReport>
  );
}

// Dates of the purchase and stock-movement reports, the current month up to today at first, with
// their fields.
function useMonthToDate() {
  const [period] = useState(() => monthToDate(new Date()));
  return usePeriode(period);
}

function PurchaseRow({ r, open, onToggle }: { r: LaporanPembelianRow; open: boolean; onToggle: () => void }) {
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <>
      <tr class="clickable" onClick={onToggle} aria-expanded={open}>
        <td class="chev">
          <Chevron size={14} />
        </td>
        <td class="num">{r.no}</td>
        <td class="num">{datePart(r.tanggal)}</td>
        <td>{supplierLabel(r)}</td>
        <td>{r.status}</td>
        <td class="right">
          <Money value={r.total} />
        </td>
        <td class="right">
          <Num value={r.itemCount} />
        </td>
      </tr>
      {open ? (
        <tr class="detail-line">
          <td />
          <td colSpan={6}>
            <span>
              Subtotal <Money value={r.subtotal} />
            </span>
            <span>
              Diskon <Money value={r.diskon} />
            </span>
            <span>
              PPN <Money value={r.ppn} />
            </span>
            <span>
              Total <Money value={r.total} class="amber" />
            </span>
          </td>
        </tr>
      ) : null}
    </>
  );
}

export function LaporanPembelianScreen() {
  const { dari, sampai, whole, fields } = useMonthToDate();
  const [q, setQ] = useState("");
  const [open, setOpen] = useState<Set<string>>(new Set());
  const report = useLoad(() => api.GetLaporanPembelian(dari, sampai), [dari, sampai], { debounceMs: 300, paused: !whole });
  return (
    <OnScreenReport view="laporan-pembelian" title="LAPORAN PEMBELIAN" report={report} idle="Pilih periode lalu tekan Muat." filters={fields} ready={whole}>
      {(r) => {
        const rows = filterPurchases(r.baris, q);
        return (
          <>
            <Cards
              items={[
                { label: "Total Trx", value: <Num value={r.totalTrx} /> },
                { label: "Subtotal", value: <Money value={r.totalSubtotal} /> },
                { label: "Diskon", value: <Money value={r.totalDiskon} /> },
                { label: "Grand Total", value: <Money value={r.totalTotal} />, tone: "amber" },
              ]}
            />
            <div class="report-triple">
              <Panel title="per Status">
                <GroupTable head="Status" amountHead="Total" rows={r.perStatus} name={(g) => g.status} amount={(g) => g.total} />
              </Panel>
              <Panel title="per Supplier">
                <GroupTable head="Supplier" amountHead="Total" rows={r.perSupplier} name={supplierLabel} amount={(g) => g.total} />
              </Panel>
              <Panel title="Harian">
                <GroupTable head="Tanggal" amountHead="Total" rows={r.harian} name={(g) => datePart(g.tanggal)} amount={(g) => g.total} />
              </Panel>
            </div>
            <Panel title="Detail Pembelian" tools={<FilterField placeholder="Cari no / supplier..." value={q} onChange={setQ} />}>
              <table class="grid">
                <thead>
                  <tr>
                    <th />
                    <th>No</th>
                    <th>Tanggal</th>
                    <th>Supplier</th>
                    <th>Status</th>
                    <th class="right">Total</th>
                    <th class="right">Item</th>
                  </tr>
                </thead>
                <tbody>
                  {rows.length === 0 ? <EmptyRow span={7} /> : null}
                  {rows.map((p) => (
                    <PurchaseRow r={p} open={open.has(p.id)} onToggle={() => setOpen((o) => toggleOpen(o, p.id))} />
                  ))}
                </tbody>
              </table>
            </Panel>
          </>
        );
      }}
    </OnScreenReport>
  );
}

export function LaporanMutasiScreen() {
  const { dari, sampai, whole, fields } = useMonthToDate();
  const [q, setQ] = useState("");
  const report = useLoad(() => api.GetLaporanMutasiStok(dari, sampai), [dari, sampai], { debounceMs: 300, paused: !whole });
  return (
    <OnScreenReport view="laporan-mutasi" title="MUTASI STOK" report={report} idle="Pilih periode lalu tekan Muat." filters={fields} ready={whole}>
      {(r) => {
        const rows = filterByProduct(r.baris, q);
        return (
          <>
            <Cards
              items={[
                { label: "Produk Bergerak", value: <Num value={r.totalProduk} /> },
                { label: "Total Masuk", value: <Num value={r.totalMasuk} />, tone: "green" },
                { label: "Total Keluar", value: <Num value={r.totalKeluar} />, tone: "red" },
              ]}
            />
            <Panel title="Rincian per Produk" tools={<FilterField placeholder="Cari nama / kode produk..." value={q} onChange={setQ} />}>
              <table class="grid">
                <thead>
                  <tr>
                    <th>Kode</th>
                    <th>Nama</th>
                    <th>Unit</th>
                    <th class="right">Stok Awal</th>
                    <th class="right">Masuk</th>
                    <th class="right">Keluar</th>
                    <th class="right">Stok Akhir</th>
                  </tr>
                </thead>
                <tbody>
                  {rows.length === 0 ? <EmptyRow span={7} /> : null}
                  {rows.map((m) => (
                    <tr>
                      <td class="num muted">{m.kode}</td>
                      <td>{m.nama}</td>
                      <td>{m.satuan || "-"}</td>
                      <td class="right">
                        <Num value={m.stokAwal} />
                      </td>
                      <td class="right num green">+{fmtQty(m.masuk)}</td>
                      <td class="right num red">-{fmtQty(m.keluar)}</td>
                      <td class="right num strong">{fmtQty(m.stokAkhir)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </Panel>
          </>
        );
      }}
    </OnScreenReport>
  );
}
