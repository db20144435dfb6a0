import type { ComponentChildren } from "preact";
import { KeyCap, type Tone } from "./KeyCap";

export interface Hint {
  k: string;
  label: ComponentChildren;
  tone?: Tone;
}

// A row of keyboard hints: each key as a key cap followed by what it does ("↑↓" "Pilih",
// "Enter" "Tambah", "Esc" "Tutup"). Extra content (a count) follows the hints.
export function KeyHints({ hints, class: cls = "", children }: { hints: Hint[]; class?: string; children?: ComponentChildren }) {
  return (
    <div class={`hints ${cls}`}>
      {hints.map((h) => (
        <span key={h.k}>
          <KeyCap k={h.k} tone={h.tone} /> {h.label}
        </span>
      ))}
      {children}
    </div>
  );
}
