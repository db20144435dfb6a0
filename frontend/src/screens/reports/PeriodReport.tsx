// One screen for the sales, best-seller and profit-and-loss reports: a period, its figures, a
// picture of them and the print preview of the report document.
import { useRef } from "preact/hooks";
import { Eye } from "lucide-preact";
import { api, type LabaRugi, type LaporanPenjualan, type ProdukTerlarisRow } from "../../api";
import { useLoad } from "../../components/useLoad";
import { Banner } from "../../components/Banner";
import { Money, Num } from "../../components/Num";
import { datePart } from "../../format";
import { itemFor } from "../../nav";
import { DailyChart, ProfitColumns } from "./Charts";
import { Cards, EmptyRow, GroupTable, Panel, ReportBody, ReportToolbar, usePeriode } from "./parts";
import { PERIOD_TITLES, pctLocal, perTrx, type PeriodKind } from "./period";
import { usePreview } from "./PreviewDialog";

type Answer =
  | { kind: "laporan-penjualan"; v: LaporanPenjualan }
  | { kind: "terlaris"; v: ProdukTerlarisRow[] | null }
  | { kind: "laba-rugi"; v: LabaRugi };

async function loadKind(kind: PeriodKind, dari: string, sampai: string): Promise<Answer> {
  if (kind === "laporan-penjualan") return { kind, v: await api.GetLaporanPenjualan(dari, sampai) };
  if (kind === "terlaris") return { kind, v: await api.GetProdukTerlaris(dari, sampai, 10) };
  return { kind, v: await api.GetLabaRugi(dari, sampai) };
}

function Penjualan({ v }: { v: LaporanPenjualan }) {
  const harian = v.harian ?? [];
  return (
    <>
      <Cards
        items={[
          { label: "Total Trx", value: <Num value={v.totalTrx} /> },
          { label: "Total Omzet", value: <Money value={v.totalOmzet} />, tone: "amber" },
          { label: "Rata-rata / Trx", value: <Money value={perTrx(v.totalOmzet, v.totalTrx)} /> },
          { label: "Hari Aktif", value: <Num value={harian.length} /> },
        ]}
      />
      <Panel title="Omzet per Hari" hint={`${harian.length} hari`}>
        {harian.length ? <DailyChart days={harian} /> : null}
        <GroupTable head="Tanggal" amountHead="Omzet" rows={harian} name={(r) => datePart(r.tanggal)} amount={(r) => r.omzet} />
      </Panel>
      <div class="report-pair">
        <Panel title="per Metode Bayar">
          <GroupTable head="Metode" amountHead="Omzet" rows={v.perMetode} name={(r) => r.metode} amount={(r) => r.omzet} />
        </Panel>
        <Panel title="per Kasir">
          <GroupTable head="Kasir" amountHead="Omzet" rows={v.perKasir} name={(r) => r.kasir} amount={(r) => r.omzet} />
        </Panel>
      </div>
    </>
  );
}

function Terlaris({ rows }: { rows: ProdukTerlarisRow[] }) {
  return (
    <Panel title="Peringkat Produk">
      <table class="grid">
        <thead>
          <tr>
            <th class="rank">#</th>
            <th>Produk</th>
            <th class="right">Qty</th>
            <th class="right">Omzet</th>
            <th class="right">Margin</th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? <EmptyRow span={5} /> : null}
          {rows.map((r, i) => (
            <tr>
              <td class="rank num muted">{i + 1}</td>
              <td>
                <div>{r.nama}</div>
                <div class="sub num">{r.kode}</div>
              </td>
              <td class="right">
                <Num value={r.qty} />
              </td>
              <td class="right">
                <Money value={r.omzet} />
              </td>
              <td class="right">
                <Money value={r.margin} class="amber" />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </Panel>
  );
}

// The profit of a period net of the PPN the sales charged and of the sales returns: both are no
// revenue of the shop.
function Laba({ v }: { v: LabaRugi }) {
  return (
    <>
      <Cards
        items={[
          { label: "Penjualan Bersih", value: <Money value={v.penjualanBersih} />, tone: "amber" },
          { label: "HPP", value: <Money value={v.hpp} /> },
          { label: "Laba Kotor", value: <Money value={v.labaKotor} />, tone: v.labaKotor < 0 ? "red" : "green" },
          { label: "Margin", value: pctLocal(v.marginPct) },
        ]}
      />
      <div class="report-pair">
        <Panel title="Rincian">
          <dl class="rincian">
            <dt>Penjualan Kotor (termasuk PPN)</dt>
            <dd>
              <Money value={v.omzet} />
            </dd>
            <dt>PPN Keluaran</dt>
            <dd>
              <Money value={-v.ppn} />
            </dd>
            <dt>Retur Penjualan</dt>
            <dd>
              <Money value={-v.returPenjualan} />
            </dd>
            <dt class="strong">Penjualan Bersih</dt>
            <dd class="strong">
              <Money value={v.penjualanBersih} />
            </dd>
            <dt>Harga Pokok Penjualan (HPP)</dt>
            <dd>
              <Money value={-v.hppPenjualan} />
            </dd>
            <dt>HPP Barang Diretur</dt>
            <dd>
              <Money value={v.hppRetur} />
            </dd>
            <hr />
            <dt class="strong">Laba Kotor</dt>
            <dd class={`strong ${v.labaKotor < 0 ? "red" : "green"}`}>
              <Money value={v.labaKotor} />
            </dd>
            <dt>Margin</dt>
            <dd class="num">{pctLocal(v.marginPct, 2)}</dd>
          </dl>
        </Panel>
        <Panel title="Penjualan Bersih · HPP · Laba Kotor">
          <ProfitColumns bersih={v.penjualanBersih} hpp={v.hpp} laba={v.labaKotor} />
        </Panel>
      </div>
    </>
  );
}

export function PeriodReport({ kind }: { kind: PeriodKind }) {
  const periode = usePeriode();
  const { dari, sampai } = periode;
  const filters = useRef({ dari, sampai });
  filters.current = { dari, sampai };
  const report = useLoad(() => loadKind(kind, dari, sampai), [kind, dari, sampai], { debounceMs: 300, paused: !periode.whole });
  const preview = usePreview(report.loading);

  return (
    <div class="report-screen" data-kind={kind}>
      <ReportToolbar
        icon={itemFor(kind).icon}
        title={PERIOD_TITLES[kind]}
        loading={report.loading}
        onLoad={report.reload}
        ready={periode.whole}
        extra={
          <button class="btn primary" disabled={report.data === undefined || !periode.whole} onClick={() => void preview.open(kind, dari, sampai, 0)}>
            <Eye size={14} /> Preview &amp; Unduh
          </button>
        }
      >
        {periode.fields}
      </ReportToolbar>
      <Banner msg={preview.msg} />
      <div class="report-content">
        <ReportBody data={report.data} error={preview.error ?? report.error} loading={report.loading} idle="Pilih periode lalu tekan Muat.">
          {(a) =>
            a.kind === "laporan-penjualan" ? <Penjualan v={a.v} /> : a.kind === "terlaris" ? <Terlaris rows={a.v ?? []} /> : <Laba v={a.v} />
          }
        </ReportBody>
      </div>
      {preview.dialog(() => ({ ...filters.current, level: 2 }))}
    </div>
  );
}
