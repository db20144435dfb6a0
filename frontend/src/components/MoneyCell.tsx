import type { Column } from "./ListScreen";
import { Money, Num } from "./Num";

export type MoneyTone = "amber" | "green" | "red";

export interface MoneyCellProps {
  value: unknown;
  // "Rp 12.500" (the default) or just "12.500", as the cart and the totals show money.
  rp?: boolean;
  tone?: MoneyTone;
  bold?: boolean;
}

// A money amount as a table cell or a total shows it: right-aligned in the number font with
// tabular figures, in the page's number format.
export function MoneyCell({ value, rp = true, tone, bold = false }: MoneyCellProps) {
  const cls = ["money-cell", tone ?? "", bold ? "bold" : ""].filter(Boolean).join(" ");
  return rp ? <Money value={value} class={cls} /> : <Num value={value} class={cls} />;
}

// A right-aligned money column for ListScreen and KeyTable; `tone` may depend on the row (a
// discount in red only when it is not 0).
export function moneyColumn<R>(
  head: string,
  value: (row: R) => number,
  opts: { rp?: boolean; bold?: boolean; tone?: MoneyTone | ((row: R) => MoneyTone | undefined); class?: string } = {},
): Column<R> {
  const { tone } = opts;
  return {
    head,
    align: "right",
    class: opts.class,
    cell: (row) => <MoneyCell value={value(row)} rp={opts.rp} bold={opts.bold} tone={typeof tone === "function" ? tone(row) : tone} />,
  };
}
