// Regional analysis: revenue and margin per region at one level of the region tree, the row of
// customers without a region, each region's share as bars, and the print preview.
import { useRef, useState } from "preact/hooks";
import { Eye } from "lucide-preact";
import { api, type WilayahStat } from "../../api";
import { useLoad } from "../../components/useLoad";
import { Banner } from "../../components/Banner";
import { Money, Num } from "../../components/Num";
import { itemFor } from "../../nav";
import { ShareBars } from "./Charts";
import { Cards, Panel, RedBox, ReportToolbar, usePeriode } from "./parts";
import { pctLocal } from "./period";
import { usePreview } from "./PreviewDialog";
import { DEFAULT_LEVEL, LEVEL_OPTIONS, emptyText, rowCount, shares, tanpaWilayahNote } from "./wilayah";

function Row({ no, w, tanpa }: { no: string; w: WilayahStat; tanpa?: boolean }) {
  return (
    <tr class={tanpa ? "tanpa-wilayah" : ""}>
      <td class="rank num muted">{no}</td>
      <td>
        {w.nama}
        {tanpa ? <span class="muted note"> pelanggan belum punya wilayah</span> : null}
      </td>
      <td>{w.induk || "—"}</td>
      <td class="right">
        <Num value={w.trx} />
      </td>
      <td class="right">
        <Num value={w.jumlahPelanggan} />
      </td>
      <td class="right">
        <Money value={w.omzet} class="green" />
      </td>
      <td class="right">
        <Money value={w.margin} />
      </td>
      <td class="right num amber">{pctLocal(w.marginPct)}</td>
    </tr>
  );
}

export function AnalisaWilayah() {
  const [level, setLevel] = useState(DEFAULT_LEVEL);
  const periode = usePeriode();
  const { dari, sampai } = periode;
  const filters = useRef({ dari, sampai, level });
  filters.current = { dari, sampai, level };
  const report = useLoad(() => api.GetAnalisaWilayah(level, dari, sampai), [level, dari, sampai], {
    debounceMs: 300,
    paused: !periode.whole,
  });
  const preview = usePreview(report.loading);
  const error = preview.error ?? report.error;
  // A failed load clears what was shown.
  const a = error === null ? report.data : undefined;
  const count = rowCount(a);

  return (
    <div class="report-screen" data-kind="analisa-wilayah">
      <ReportToolbar
        icon={itemFor("analisa-wilayah").icon}
        title="Analisa Wilayah"
        loading={report.loading}
        onLoad={report.reload}
        ready={periode.whole}
        extra={
          <button class="btn primary" disabled={count === 0 || !periode.whole} onClick={() => void preview.open("wilayah", dari, sampai, level)}>
            <Eye size={14} /> Preview &amp; Unduh
          </button>
        }
      >
        <select class="input" value={level} onChange={(e) => setLevel(Number((e.target as HTMLSelectElement).value))} aria-label="Tingkat wilayah">
          {LEVEL_OPTIONS.map((o) => (
            <option value={o.level}>{o.label}</option>
          ))}
        </select>
        {periode.fields}
      </ReportToolbar>
      <Banner msg={preview.msg} />
      <div class="report-content">
        {error !== null ? <RedBox text={error} /> : null}
        {a ? (
          <>
            <Cards
              items={[
                { label: "Total Omzet", value: <Money value={a.totalOmzet} /> },
                { label: "Total Margin", value: <Money value={a.totalMargin} />, tone: "amber" },
                { label: "Margin", value: pctLocal(a.marginPct), tone: "green" },
                { label: "Transaksi", value: <Num value={a.totalTrx} /> },
              ]}
            />
            {count === 0 ? (
              <div class="report-state">{emptyText(dari, sampai)}</div>
            ) : (
              <>
                <Panel title="Porsi Omzet" hint={a.levelNama}>
                  <ShareBars rows={shares(a)} />
                </Panel>
                <Panel title={`Rekap per ${a.levelNama}`} hint={`${count} baris`}>
                  <table class="grid">
                    <thead>
                      <tr>
                        <th class="rank">#</th>
                        <th>Wilayah</th>
                        <th>Induk</th>
                        <th class="right">Transaksi</th>
                        <th class="right">Pelanggan</th>
                        <th class="right">Omzet</th>
                        <th class="right">Margin</th>
                        <th class="right">Margin %</th>
                      </tr>
                    </thead>
                    <tbody>
                      {(a.baris ?? []).map((w, i) => (
                        <Row no={String(i + 1)} w={w} />
                      ))}
                      {a.tanpaWilayah ? <Row no="—" w={a.tanpaWilayah} tanpa /> : null}
                      <tr class="total-row">
                        <td />
                        <td>TOTAL</td>
                        <td />
                        <td class="right">
                          <Num value={a.totalTrx} />
                        </td>
                        <td />
                        <td class="right">
                          <Money value={a.totalOmzet} />
                        </td>
                        <td class="right">
                          <Money value={a.totalMargin} />
                        </td>
                        <td class="right num">{pctLocal(a.marginPct)}</td>
                      </tr>
                    </tbody>
                  </table>
                </Panel>
                {a.tanpaWilayah ? <p class="report-note">{tanpaWilayahNote(a.tanpaWilayah)}</p> : null}
              </>
            )}
          </>
        ) : report.loading ? (
          <div class="report-state">Memuat analisa...</div>
        ) : error === null ? (
          <div class="report-state">Pilih periode lalu tekan Muat.</div>
        ) : null}
      </div>
      {preview.dialog(() => filters.current)}
    </div>
  );
}
