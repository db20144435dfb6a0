import type { ComponentChildren } from "preact";
import "./badge.css";

export type BadgeTone = "green" | "red" | "amber" | "muted";

// A small upper-case status mark in a status column, or (`inline`) after a name.
export function Badge({ tone, inline = false, children }: { tone: BadgeTone; inline?: boolean; children: ComponentChildren }) {
  return <span class={`badge ${tone} ${inline ? "inline" : ""}`}>{children}</span>;
}

// "NONAKTIF" after the name of a record that is switched off.
export function InactiveMark({ aktif }: { aktif: number }) {
  return aktif === 0 ? <Badge tone="red" inline>NONAKTIF</Badge> : null;
}

// The status column of a record that can be switched off.
export function ActiveBadge({ aktif }: { aktif: number }) {
  return aktif === 1 ? <Badge tone="green">AKTIF</Badge> : <Badge tone="red">NONAKTIF</Badge>;
}
