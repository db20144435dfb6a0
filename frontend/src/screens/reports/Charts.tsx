// The report pictures, drawn as SVG from the data already loaded: revenue per day, each region's
// share of revenue, and revenue / cost / gross profit side by side.
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { datePart, fmtNum, fmtRp } from "../../format";
import { barMarks, fmtRingkas, labelEvery, niceAxis, signedColumns } from "./charts";
import type { Share } from "./wilayah";

// The width of the chart's box on screen (inside its padding), followed as the window changes.
function useWidth(initial: number) {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(initial);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const read = () => {
      const cs = getComputedStyle(el);
      setWidth(Math.max(160, Math.floor(el.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight))));
    };
    read();
    const ro = new ResizeObserver(read);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);
  return { ref, width };
}

export interface DayFigure {
  tanggal: string;
  trx: number;
  omzet: number;
}

const dayText = (d: DayFigure) => `${datePart(d.tanggal)} · ${fmtRp(d.omzet)} · ${fmtNum(d.trx)} trx`;

const AXIS_W = 64;
const FOOT_H = 22;

// Revenue per day as bars over the period; hovering a day shows its figures.
export function DailyChart({ days }: { days: DayFigure[] }) {
  const { ref, width } = useWidth(720);
  const [hover, setHover] = useState<number | null>(null);
  const height = 190;
  const plotW = width - AXIS_W - 8;
  const plotH = height - FOOT_H - 10;
  const ticks = niceAxis(Math.max(0, ...days.map((d) => d.omzet)));
  const top = ticks[ticks.length - 1] ?? 1;
  const marks = barMarks(days, (d) => d.omzet, plotW, plotH, top);
  const showLabel = labelEvery(days.length, Math.floor(plotW / 56));
  const h = hover === null ? undefined : days[hover];
  return (
    <div class="chart daily-chart" ref={ref}>
      <div class="chart-readout num" aria-live="polite">
        {h ? dayText(h) : "Arahkan ke batang untuk angka harian"}
      </div>
      <svg width={width} height={height} role="img" aria-label="Omzet per hari">
        <g transform={`translate(${AXIS_W},10)`}>
          {ticks.map((t) => {
            const y = plotH - (t / top) * plotH;
            return (
              <g>
                <line class="grid-line" x1={0} x2={plotW} y1={y} y2={y} />
                <text class="axis-text" x={-8} y={y + 3} text-anchor="end">
                  {fmtRingkas(t)}
                </text>
              </g>
            );
          })}
          {marks.map((m, i) => (
            <g
              class={`day${hover === i ? " hover" : ""}`}
              onMouseEnter={() => setHover(i)}
              onMouseLeave={() => setHover((c) => (c === i ? null : c))}
            >
              <rect class="hit" x={(i * plotW) / days.length} y={0} width={plotW / days.length} height={plotH} />
              <rect class="bar" data-tanggal={datePart(m.item.tanggal)} x={m.x} y={m.y} width={m.w} height={m.h}>
                <title>{dayText(m.item)}</title>
              </rect>
              {showLabel(i) ? (
                <text class="axis-text" x={m.x + m.w / 2} y={plotH + 15} text-anchor="middle">
                  {`${m.item.tanggal.slice(8, 10)}/${m.item.tanggal.slice(5, 7)}`}
                </text>
              ) : null}
            </g>
          ))}
          <line class="base-line" x1={0} x2={plotW} y1={plotH} y2={plotH} />
        </g>
      </svg>
    </div>
  );
}

const NAME_W = 170;
const PCT_W = 64;
const ROW_H = 26;

function clip(text: string, max: number): string {
  return text.length > max ? text.slice(0, max - 1) + "…" : text;
}

// Each region's share of the period's revenue as a horizontal bar.
export function ShareBars({ rows }: { rows: Share[] }) {
  const { ref, width } = useWidth(720);
  const track = Math.max(40, width - NAME_W - PCT_W);
  const height = rows.length * ROW_H + 4;
  return (
    <div class="chart share-chart" ref={ref}>
      <svg width={width} height={height} role="img" aria-label="Porsi omzet per wilayah">
        {rows.map((r, i) => {
          const y = i * ROW_H + 4;
          return (
            <g class={`share${r.tanpa ? " tanpa" : ""}`}>
              <text class="share-name" x={0} y={y + 13}>
                {clip(r.nama, 24)}
              </text>
              <rect class="track" x={NAME_W} y={y + 3} width={track} height={14} />
              <rect class="bar" x={NAME_W} y={y + 3} width={(r.width / 100) * track} height={14}>
                <title>{`${r.nama} · ${fmtRp(r.omzet)} · ${r.text}`}</title>
              </rect>
              <text class="share-pct num" x={width} y={y + 14} text-anchor="end">
                {r.text}
              </text>
            </g>
          );
        })}
      </svg>
    </div>
  );
}

// Net sales, cost of goods and gross profit as three columns; a loss hangs below the zero line.
export function ProfitColumns({ bersih, hpp, laba }: { bersih: number; hpp: number; laba: number }) {
  const { ref, width } = useWidth(480);
  const height = 200;
  const plotH = height - 52;
  const { zero, cols } = signedColumns(
    [
      { label: "Penjualan Bersih", value: bersih },
      { label: "HPP", value: hpp },
      { label: "Laba Kotor", value: laba },
    ],
    plotH,
  );
  const slot = width / cols.length;
  const w = Math.min(90, slot * 0.5);
  const tone = ["omzet", "hpp", laba < 0 ? "rugi" : "laba"];
  return (
    <div class="chart profit-chart" ref={ref}>
      <svg width={width} height={height} role="img" aria-label="Penjualan bersih, HPP dan laba kotor">
        <g transform="translate(0,22)">
          {cols.map((c, i) => {
            const x = i * slot + (slot - w) / 2;
            return (
              <g class={`col ${tone[i]}`}>
                <rect class="bar" x={x} y={c.y} width={w} height={Math.max(c.h, 1)}>
                  <title>{`${c.label} · ${fmtRp(c.value)}`}</title>
                </rect>
                <text class="col-value num" x={x + w / 2} y={c.negative ? c.y + c.h + 14 : c.y - 6} text-anchor="middle">
                  {fmtRp(c.value)}
                </text>
                <text class="col-label" x={x + w / 2} y={plotH + 22} text-anchor="middle">
                  {c.label}
                </text>
              </g>
            );
          })}
          <line class="base-line" x1={0} x2={width} y1={zero} y2={zero} />
        </g>
      </svg>
    </div>
  );
}
