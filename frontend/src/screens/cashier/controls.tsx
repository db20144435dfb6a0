import { memo } from "preact/compat";
import { useRef, useState } from "preact/hooks";
import type { Pelanggan } from "../../api";
import { useFocusOnOpen } from "../../components/focus";

// An editor takes no more digits than this.
const MAX_DIGITS = 15;

// The inline quantity or discount editor: digits only, all selected on opening; Enter or leaving
// commits, Escape closes without change. Above `max` the editor says so in place (`tooMuch`) and
// commits nothing: Enter keeps it open, leaving it cancels.
export function CellEditor({
  initial,
  prefix,
  max,
  tooMuch,
  onCommit,
  onCancel,
}: {
  initial: number;
  prefix?: string;
  max?: number;
  tooMuch?: string;
  onCommit: (text: string) => void;
  onCancel: () => void;
}) {
  const ref = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  const [over, setOver] = useState(false);
  useFocusOnOpen(ref, true);
  const overMax = () => max !== undefined && Number(ref.current?.value || "0") > max;
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit) onCommit(ref.current?.value ?? "");
    else onCancel();
  };
  return (
    <span class="editor-wrap">
      {prefix ? <span class="rp">{prefix}</span> : null}
      <input
        ref={ref}
        class={`editor ${over ? "invalid" : ""}`}
        inputMode="numeric"
        aria-label={prefix ? "Diskon baris" : "Jumlah"}
        aria-invalid={over}
        defaultValue={String(initial)}
        onInput={(e) => {
          const el = e.currentTarget;
          const d = el.value.replace(/\D/g, "").slice(0, MAX_DIGITS);
          if (d !== el.value) el.value = d;
          setOver(overMax());
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            if (!overMax()) finish(true);
          } else if (e.key === "Escape") finish(false);
          else return;
          e.preventDefault();
          e.stopPropagation();
        }}
        onBlur={() => finish(!overMax())}
      />
      {over && tooMuch ? (
        <span class="editor-msg" role="alert">
          {tooMuch}
        </span>
      ) : null}
    </span>
  );
}

// The customer choice. A shop may have thousands of customers: the list is drawn again only when it
// or the choice changes, not with every line scanned into the cart.
export const CustomerSelect = memo(function CustomerSelect({ customers, value, onChoose }: { customers: Pelanggan[]; value: string; onChoose: (value: string) => void }) {
  return (
    <select class="input" aria-label="Pelanggan" value={value} onChange={(e) => onChoose(e.currentTarget.value)}>
      <option value="">Umum</option>
      {customers.map((c) => (
        <option key={c.id} value={String(c.id)}>
          {c.nama} · {c.levelNama}
        </option>
      ))}
    </select>
  );
});
