import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { KeyCap } from "../../components/KeyCap";
import { Modal } from "../../components/Modal";
import { app } from "../../bridge";
import { fmtRp } from "../../format";

export interface FoundProduct {
  kode: string;
  nama: string;
  harga: number;
  satuan: string;
  barcode: string;
  stok: number;
}

// F3 · Cari Produk: a search over the back end's product search; Enter or a click adds the
// highlighted product (one unit) and closes the dialog.
export function ProductSearch({ initial, onPick, onClose }: { initial: string; onPick: (p: FoundProduct) => void; onClose: () => void }) {
  const [text, setText] = useState(initial);
  const [rows, setRows] = useState<FoundProduct[]>([]);
  const [hi, setHi] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const asked = useRef(initial);

  useEffect(() => {
    asked.current = text;
    app()
      .SearchProducts(text)
      .then((r: FoundProduct[] | null) => {
        if (asked.current !== text) return; // an answer for older text
        setRows(r ?? []);
        setHi(0);
        if (!document.activeElement || document.activeElement === document.body) field.current?.focus();
      })
      .catch(() => {});
  }, [text]);

  useLayoutEffect(() => field.current?.focus(), []);

  const pick = (i: number) => {
    const p = rows[i];
    if (p) onPick(p);
  };

  return (
    <Modal
      title="F3 · Cari Produk"
      subtitle="Ketik kode, nama, atau barcode. Enter untuk menambahkan ke transaksi."
      size="wide"
      onClose={onClose}
      footer={
        <div class="hints picker-hints">
          <span><KeyCap k="↑↓" /> Pilih</span>
          <span><KeyCap k="Enter" tone="amber" /> Tambah</span>
          <span><KeyCap k="Esc" /> Tutup</span>
          <span class="count num">{rows.length} produk</span>
        </div>
      }
    >
      <input
        ref={field}
        class="input picker-field"
        placeholder="Ketik kode / nama produk / scan barcode..."
        value={text}
        onInput={(e) => setText(e.currentTarget.value)}
        onBlur={(e) => {
          const to = e.relatedTarget as HTMLElement | null;
          if (!to || to.tagName !== "BUTTON") requestAnimationFrame(() => field.current?.focus());
        }}
        onKeyDown={(e) => {
          if (e.key === "ArrowDown") setHi((h) => Math.min(h + 1, rows.length - 1));
          else if (e.key === "ArrowUp") setHi((h) => Math.max(h - 1, 0));
          else if (e.key === "Enter") pick(hi);
          else return;
          e.preventDefault();
          e.stopPropagation();
        }}
      />
      <table class="grid picker-table">
        <thead>
          <tr>
            <th>Kode</th>
            <th>Nama Produk</th>
            <th class="right">Harga</th>
            <th>Satuan</th>
            <th class="right">Stok</th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td class="empty" colSpan={5}>
                Produk tidak ditemukan.
              </td>
            </tr>
          ) : (
            rows.map((r, i) => (
              <tr key={r.kode} class={i === hi ? "hi" : ""} onMouseEnter={() => setHi(i)} onClick={() => pick(i)}>
                <td class="num">{r.kode}</td>
                <td>{r.nama}</td>
                <td class="right num amber bold">{fmtRp(r.harga)}</td>
                <td>{r.satuan}</td>
                <td class={`right num ${r.stok <= 10 ? "red" : ""}`}>{r.stok}</td>
              </tr>
            ))
          )}
        </tbody>
      </table>
    </Modal>
  );
}
