import { useEffect, useRef, useState } from "preact/hooks";
import { app } from "../bridge";
import { fmtNum } from "../format";
import { pickerKey } from "./pickerKeys";
import "./ProductPicker.css";

export interface PickedProduct {
  kode: string;
  nama: string;
  harga: number;
  satuan: string;
  barcode: string;
  stok: number;
}

export interface ProductPickerProps {
  value: string;
  placeholder?: string;
  label?: string;
  // Every keystroke: what is typed stands as the code until a product is picked.
  onType: (text: string) => void;
  onPick: (p: PickedProduct) => void;
}

const SEARCH_DELAY_MS = 250;

// A text field that finds products as one types (by code, name or barcode) and lists them under
// the field: ↑/↓ and Enter or a click pick one. Enter with nothing highlighted takes the product
// whose code or barcode is exactly what was typed, so a scanner works here too. Answers for text
// that has since changed are dropped.
export function ProductPicker({ value, placeholder = "Kode / nama", label = "Kode / nama", onType, onPick }: ProductPickerProps) {
  const [items, setItems] = useState<PickedProduct[] | null>(null);
  const [hi, setHi] = useState(-1);
  // Each counter makes older answers of its kind stale: newer text, a pick or leaving the field
  // for searches; newer text or a pick for the exact lookup of Enter.
  const searchSeq = useRef(0);
  const exactSeq = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const listRef = useRef<HTMLUListElement>(null);

  const close = () => {
    clearTimeout(timer.current);
    searchSeq.current++;
    setItems(null);
    setHi(-1);
  };
  useEffect(() => () => {
    clearTimeout(timer.current);
    searchSeq.current++;
    exactSeq.current++;
  }, []);
  useEffect(() => {
    listRef.current?.children[hi]?.scrollIntoView({ block: "nearest" });
  }, [hi]);

  const search = (text: string) => {
    close();
    exactSeq.current++;
    const my = searchSeq.current;
    const q = text.trim();
    if (!q) return;
    timer.current = setTimeout(() => {
      app()
        .SearchProducts(q)
        .then((rows: PickedProduct[] | null) => {
          if (my !== searchSeq.current) return;
          setItems(rows ?? []);
          setHi(-1);
        })
        .catch(() => {});
    }, SEARCH_DELAY_MS);
  };

  const pick = (p: PickedProduct) => {
    close();
    exactSeq.current++;
    onPick(p);
  };

  const exact = (text: string) => {
    close();
    const my = ++exactSeq.current;
    const q = text.trim();
    if (!q) return;
    app()
      .FindExact(q)
      .then((p: PickedProduct | null) => {
        if (p && my === exactSeq.current) pick(p);
      })
      .catch(() => {});
  };

  const onKeyDown = (e: KeyboardEvent) => {
    const a = pickerKey(e.key, hi, items?.length ?? 0);
    if (a.kind === "none") return;
    e.preventDefault();
    if (a.kind === "move") setHi(a.hi);
    else if (a.kind === "pick") pick(items![a.index]);
    else exact((e.currentTarget as HTMLInputElement).value);
  };

  return (
    <div class="picker">
      <input
        class="input"
        value={value}
        placeholder={placeholder}
        aria-label={label}
        role="combobox"
        aria-expanded={items !== null}
        autocomplete="off"
        onInput={(e) => {
          const text = e.currentTarget.value;
          onType(text);
          search(text);
        }}
        onKeyDown={onKeyDown}
        onBlur={close}
      />
      {items !== null ? (
        items.length === 0 ? (
          <div class="picker-list picker-empty">Tidak ada produk yang cocok.</div>
        ) : (
          <ul class="picker-list" role="listbox" ref={listRef}>
            {items.map((p, i) => (
              <li
                key={p.kode}
                role="option"
                aria-selected={i === hi}
                class={i === hi ? "hi" : ""}
                // Picked on mouse-down, before the field loses focus and closes the list.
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
