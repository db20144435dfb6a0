import { fmtNum, fmtRp } from "../format";

// Numbers and money in the number font with tabular figures.
export function Num({ value, decimals = 0, class: cls = "" }: { value: unknown; decimals?: number; class?: string }) {
  return <span class={`num ${cls}`}>{fmtNum(value, decimals)}</span>;
}

// An amount never breaks between "Rp" and its figures.
export function Money({ value, class: cls = "" }: { value: unknown; class?: string }) {
  return <span class={`num money ${cls}`}>{fmtRp(value)}</span>;
}
