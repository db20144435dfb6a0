import type { ComponentChildren } from "preact";

export type Tone = "amber" | "green" | "red" | "neutral";

// A small bordered key name used in keyboard hints.
export function KeyCap({ k, tone = "neutral" }: { k: ComponentChildren; tone?: Tone }) {
  return <kbd class={`keycap ${tone === "neutral" ? "" : tone}`}>{k}</kbd>;
}
