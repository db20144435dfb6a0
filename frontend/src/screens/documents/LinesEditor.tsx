import { Plus } from "lucide-preact";
import { api, type Product, type ReturSisa } from "../../api";
import { DigitsInput } from "../../components/DigitsInput";
import { MoneyCell } from "../../components/MoneyCell";
import { ProductPicker } from "../../components/ProductPicker";
import { digitsText, lineValue, withProduct, withQty, withTypedCode, type DocLine } from "./lines";
import { docLineFor, qtyText } from "./retur";
import { readAmount } from "./rules";

// A form's line with the key that keeps its fields in place while lines come and go.
export type EditLine = DocLine & { key: number };

let lastKey = 0;
export function keyed(l: DocLine): EditLine {
  return { ...l, key: ++lastKey };
}

export type LinesUpdate = (fn: (lines: EditLine[]) => EditLine[]) => void;

// "beli": lines priced at the product's purchase price (orders, purchase returns); "jual": at its
// selling price (sales returns).
export type PriceKind = "beli" | "jual";

// The price a picked product brings into a line. The purchase price is not part of the search
// answer, so it is asked for; null when that fails (the line then keeps its price).
async function priceFor(p: Product, kind: PriceKind): Promise<number | null> {
  if (kind === "jual") return p.harga;
  try {
    const row = await api.GetProductRow(p.kode);
    return row ? row.hargaBeli : null;
  } catch {
    return null;
  }
}

// The document a return names: its lines once read (null before), and what a product not on it
// is called. A return's lines take their price and their most from it, and the price is not typed.
export interface ReturDocument {
  lines: ReturSisa[] | null;
  notOnDoc: string;
}

// The "Items" part of a new order or return: a heading with "Baris", then one row per line with
// the product field, price, quantity, value and removal.
export function LinesEditor({ lines, update, price, blank, doc }: {
  lines: EditLine[];
  update: LinesUpdate;
  price: PriceKind;
  blank: () => DocLine;
  doc?: ReturDocument;
}) {
  const change = (key: number, fn: (l: EditLine) => DocLine) =>
    update((ls) => ls.map((l) => (l.key === key ? { ...fn(l), key } : l)));

  // The pick lands once its price is known, unless the field was typed in meanwhile. On a return
  // the named document's line gives the price and the most that may come back.
  const picked = async (key: number, typed: string, p: Product) => {
    const onDoc = docLineFor(doc?.lines, p.kode);
    const harga = onDoc ? onDoc.harga : await priceFor(p, price);
    change(key, (l) => {
      if (l.kode !== typed) return l;
      const line = withProduct(l, p, harga ?? l.harga);
      return onDoc ? { ...line, nama: onDoc.nama, maks: onDoc.sisa, qty: Math.min(line.qty, onDoc.sisa) } : line;
    });
  };

  // A return line whose product the named document does not carry: refused when saved.
  const offDoc = (l: DocLine) => !!doc?.lines && l.kode.trim() !== "" && !docLineFor(doc.lines, l.kode);

  return (
    <div class="lines">
      <div class="lines-head">
        <span class="label">Items</span>
        <button class="btn" onClick={() => update((ls) => [...ls, keyed(blank())])}>
          <Plus size={14} /> Baris
        </button>
      </div>
      <table class="grid lines-table">
        <thead>
          <tr>
            <th>Kode / nama</th>
            <th class="right">Harga</th>
            <th class="right">Qty</th>
            <th class="right">Nilai</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {lines.map((l, i) => (
            <tr key={l.key} data-line={i}>
              <td class="line-product">
                <ProductPicker value={l.kode} onType={(t) => change(l.key, (x) => withTypedCode(x, t))} onPick={(p) => void picked(l.key, l.kode, p)} />
                {l.nama ? <div class="muted small line-name">{l.nama}</div> : null}
              </td>
              <td class="line-num">
                {doc ? (
                  <span class="line-price" data-testid="harga">
                    {offDoc(l) ? "—" : <MoneyCell value={l.harga} />}
                  </span>
                ) : (
                  <DigitsInput placeholder="Harga" value={digitsText(l.harga)} onDigits={(d) => change(l.key, (x) => ({ ...x, harga: readAmount(d) }))} />
                )}
              </td>
              <td class="line-num">
                <DigitsInput placeholder="Qty" value={digitsText(l.qty)} onDigits={(d) => change(l.key, (x) => withQty(x, d))} />
                {l.maks !== undefined ? <div class="muted small">maks {qtyText(l.maks)}</div> : null}
                {offDoc(l) ? <div class="small t-danger not-on-doc">{doc?.notOnDoc}</div> : null}
              </td>
              <td class="right">
                {offDoc(l) ? "—" : <MoneyCell value={lineValue(l)} tone="green" />}
              </td>
              <td class="actions">
                <button class="btn icon" title="Hapus baris" aria-label="Hapus baris" onClick={() => update((ls) => ls.filter((x) => x.key !== l.key))}>
                  ✕
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
