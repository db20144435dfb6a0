// Pieces every report screen is made of: the toolbar with its title and "Muat", the body that shows
// the hint, the loading text, the red error box or the report, figure cards and titled panels.
import type { ComponentChildren } from "preact";
import "./reports.css";
import { useState } from "preact/hooks";
import { RefreshCw } from "lucide-preact";
import { DateField as TanggalField } from "../../components/DateField";
import { Money, Num } from "../../components/Num";
import type { IconType } from "../../nav";

export function ReportToolbar(p: {
  icon: IconType;
  title: string;
  loading: boolean;
  onLoad: () => void;
  // False while a filter holds no value yet (a date being typed): "Muat" waits for it.
  ready?: boolean;
  children?: ComponentChildren;
  extra?: ComponentChildren;
}) {
  const Icon = p.icon;
  return (
    <div class="toolbar report-toolbar">
      <h2 class="report-title">
        <Icon size={16} /> {p.title}
      </h2>
      <div class="report-filters">{p.children}</div>
      <button class="btn" onClick={p.onLoad} disabled={p.loading || p.ready === false} data-testid="muat">
        <RefreshCw size={13} class={p.loading ? "spin" : ""} /> {p.loading ? "Memuat..." : "Muat"}
      </button>
      {p.extra}
    </div>
  );
}

function DateField({ label, value, onChange }: { label: string; value: string; onChange: (v: string, whole: boolean) => void }) {
  return (
    <label class="field">
      <span class="label">{label}</span>
      <TanggalField label={label} value={value} onChange={onChange} />
    </label>
  );
}

// "Dari" and "Sampai" of a report period, empty or `awal` at first. `whole` is false while either
// field holds an unfinished or impossible date: the report waits for it rather than load the
// period with that end left open.
export function usePeriode(awal: { dari: string; sampai: string } = { dari: "", sampai: "" }) {
  const [dari, setDari] = useState({ iso: awal.dari, whole: true });
  const [sampai, setSampai] = useState({ iso: awal.sampai, whole: true });
  return {
    dari: dari.iso,
    sampai: sampai.iso,
    whole: dari.whole && sampai.whole,
    fields: (
      <>
        <DateField label="Dari" value={dari.iso} onChange={(iso, whole) => setDari({ iso, whole })} />
        <DateField label="Sampai" value={sampai.iso} onChange={(iso, whole) => setSampai({ iso, whole })} />
      </>
    ),
  };
}

export function RedBox({ text }: { text: string }) {
  return (
    <div class="red-box" role="alert">
      {text}
    </div>
  );
}

// What a report's body shows: the red box after a failure, the loading text, the hint before the
// first answer, else the report itself.
export function ReportBody<T>(p: {
  data: T | undefined;
  error: string | null;
  loading: boolean;
  idle: string;
  loadingText?: string;
  children: (data: T) => ComponentChildren;
}) {
  if (p.error !== null) return <RedBox text={p.error} />;
  if (p.loading) return <div class="report-state">{p.loadingText ?? "Memuat laporan..."}</div>;
  if (p.data === undefined) return <div class="report-state">{p.idle}</div>;
  return <>{p.children(p.data)}</>;
}

export interface CardItem {
  label: string;
  value: ComponentChildren;
  tone?: "amber" | "green" | "red";
}

export function Cards({ items }: { items: CardItem[] }) {
  return (
    <div class="report-cards" style={{ gridTemplateColumns: `repeat(${items.length}, minmax(0, 1fr))` }}>
      {items.map((c) => (
        <div class={`report-card ${c.tone ?? ""}`}>
          <div class="label">{c.label}</div>
          <div class="value num">{c.value}</div>
        </div>
      ))}
    </div>
  );
}

export function Panel(p: { title: string; hint?: ComponentChildren; tools?: ComponentChildren; class?: string; children?: ComponentChildren }) {
  return (
    <section class={`panel ${p.class ?? ""}`}>
      <div class="panel-head">
        <span class="label">{p.title}</span>
        {p.hint !== undefined ? <span class="panel-hint">{p.hint}</span> : null}
        {p.tools}
      </div>
      <div class="panel-body">{p.children}</div>
    </section>
  );
}

// A table row spanning every column with a muted text ("Belum ada data.").
export function EmptyRow({ span, text = "Belum ada data." }: { span: number; text?: string }) {
  return (
    <tr>
      <td class="empty-row" colSpan={span}>
        {text}
      </td>
    </tr>
  );
}

// A grouped figure table: the group's name, its number of transactions and its amount.
export function GroupTable<R extends { trx: number }>(p: {
  head: string;
  amountHead: string;
  rows: R[] | null;
  name: (r: R) => string;
  amount: (r: R) => number;
}) {
  const list = p.rows ?? [];
  return (
    <table class="grid">
      <thead>
        <tr>
          <th>{p.head}</th>
          <th class="right">Trx</th>
          <th class="right">{p.amountHead}</th>
        </tr>
      </thead>
      <tbody>
        {list.length === 0 ? <EmptyRow span={3} /> : null}
        {list.map((r) => (
          <tr>
            <td>{p.name(r)}</td>
            <td class="right">
              <Num value={r.trx} />
            </td>
            <td class="right">
              <Money value={p.amount(r)} />
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
