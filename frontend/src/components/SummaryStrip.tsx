import type { ComponentChildren } from "preact";
import "./SummaryStrip.css";

export interface StripItem {
  label: string;
  value: ComponentChildren;
  tone?: "green" | "amber" | "danger" | "muted";
}

// Figures over the rows a list shows, in a strip under its toolbar.
export function SummaryStrip({ items }: { items: StripItem[] }) {
  return (
    <div class="summary-strip">
      {items.map((it) => (
        <div class="summary-item" key={it.label}>
          <div class="label">{it.label}</div>
          <div class={`value num ${it.tone ?? ""}`}>{it.value}</div>
        </div>
      ))}
    </div>
  );
}
