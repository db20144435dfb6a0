import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { KeyCap } from "../../components/KeyCap";
import { Modal } from "../../components/Modal";
import { fmtRp } from "../../format";
import { totalQty, type CartLine } from "./cart";

export interface HeldCart {
  id: string;
  waktu: string;
  items: CartLine[] | null;
  totalAkhir: number;
}

// F7 · Transaksi Ditahan: the held carts, oldest first; Enter or a click resumes one.
export function HeldList({ held, onPick, onClose }: { held: HeldCart[]; onPick: (id: string) => void; onClose: () => void }) {
  const [hi, setHi] = useState(0);
  const at = Math.max(0, Math.min(hi, held.length - 1));
  const keys = useRef({ at, held, onPick });
  keys.current = { at, held, onPick };
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const k = keys.current;
      if (e.key === "ArrowDown") setHi(Math.min(k.at + 1, k.held.length - 1));
      else if (e.key === "ArrowUp") setHi(Math.max(k.at - 1, 0));
      else if (e.key === "Enter") {
        const t = k.held[k.at];
        if (t) k.onPick(t.id);
      } else return;
      e.preventDefault();
      e.stopImmediatePropagation();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  return (
    <Modal
      title="F7 · Transaksi Ditahan"
      subtitle="Pilih transaksi untuk dilanjutkan."
      onClose={onClose}
      footer={
        <div class="hints picker-hints">
          <span><KeyCap k="↑↓" /> Pilih</span>
          <span><KeyCap k="Enter" tone="amber" /> Lanjutkan</span>
          <span class="count num">{held.length} transaksi</span>
        </div>
      }
    >
      {held.length === 0 ? (
        <div class="picker-empty">Tidak ada transaksi yang ditahan.</div>
      ) : (
        <div class="held-list">
          {held.map((t, i) => {
            const items = t.items ?? [];
            return (
              <div key={t.id} class={`held-row ${i === at ? "hi" : ""}`} onMouseEnter={() => setHi(i)} onClick={() => onPick(t.id)}>
                <div>
                  <div class="amber num">{t.id}</div>
                  <div class="muted">
                    {t.waktu} · {items.length} jenis · {totalQty(items)} item
                  </div>
                </div>
                <div class="num green">{fmtRp(t.totalAkhir)}</div>
              </div>
            );
          })}
        </div>
      )}
    </Modal>
  );
}
