import { useEffect, useRef, useState } from "preact/hooks";
import { api, type Product } from "../api";
import { fmtNum } from "../format";
import { stepIndex } from "./KeyTable";
import { useLoad } from "./useLoad";
import "./ProductPicker.css";

export interface ProductPickerProps {
  value: string;
  placeholder?: string;
  label?: string;
  // Every keystroke: what is typed stands as the code until a product is picked.
  onType: (text: string) => void;
  onPick: (p: Product) => void;
}

const SEARCH_DELAY_MS = 250;

// A text field that finds products as one types (by code, name or barcode) and lists them under
// it: ↑/↓ and Enter, or a click, pick one. Enter with nothing highlighted takes the product whose
// code or barcode is exactly what was typed, so a scanner works here too. Answers for text that
// has since changed are dropped; what is typed and not picked stays as it is.
export function ProductPicker({ value, placeholder = "Kode / nama", label = "Kode / nama", onType, onPick }: ProductPickerProps) {
  const [open, setOpen] = useState(false);
  const [hi, setHi] = useState(-1);
  const q = value.trim();
  const found = useLoad(() => (open && q !== "" ? api.SearchProducts(q) : Promise.resolve(null)), [open, q], { debounceMs: SEARCH_DELAY_MS });
  const items = open && q !== "" ? found.data : null;
  const count = items?.length ?? 0;
  // The exact lookup of Enter counts only while the text stays what it was.
  const exactSeq = useRef(0);
  const listRef = useRef<HTMLUListElement>(null);

  useEffect(() => setHi(-1), [found.data]);
  useEffect(() => {
    listRef.current?.children[hi]?.scrollIntoView?.({ block: "nearest" });
  }, [hi]);

  const close = () => {
    setOpen(false);
    setHi(-1);
  };
  const pick = (p: Product) => {
    exactSeq.current++;
    close();
    onPick(p);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Enter") {
      e.preventDefault();
      const row = items?.[hi];
      if (row) return pick(row);
      close();
      const mine = ++exactSeq.current;
      if (q === "") return;
      api.FindExact(q).then(
        (p) => {
          if (p && mine === exactSeq.current) pick(p);
        },
        () => {},
      );
      return;
    }
    if (e.key !== "ArrowDown" && e.key !== "ArrowUp") return;
    e.preventDefault();
    setHi(stepIndex(e.key, hi, count) ?? hi);
  };

  return (
    <div class="product-picker">
      <input
        class="input"
        value={value}
        placeholder={placeholder}
        aria-label={label}
        role="combobox"
        aria-expanded={items !== null && items !== undefined}
        autocomplete="off"
        onInput={(e) => {
          exactSeq.current++;
          setOpen(true);
          onType(e.currentTarget.value);
        }}
        onKeyDown={onKeyDown}
        onBlur={close}
      />
      {items ? (
        items.length === 0 ? (
          <div class="product-list product-empty">Tidak ada produk yang cocok.</div>
        ) : (
          <ul class="product-list" role="listbox" ref={listRef}>
            {items.map((p, i) => (
              <li
                key={p.kode}
                role="option"
                aria-selected={i === hi}
                class={i === hi ? "hi" : ""}
                // Picked on mouse-down, before the field loses the focus and closes the list.
                onMouseDown={(e) => {
                  e.preventDefault();
                  pick(p);
                }}
              >
                <span class="num code">{p.kode}</span>
                <span class="name">{p.nama}</span>
                <span class="num muted">
                  {fmtNum(p.stok)} {p.satuan}
                </span>
              </li>
            ))}
          </ul>
        )
      ) : null}
    </div>
  );
}
