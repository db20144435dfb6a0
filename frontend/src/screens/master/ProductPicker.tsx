import { api, type ProductRow } from "../../api";
import { InactiveMark } from "../../components/Badge";
import { Money } from "../../components/Num";
import { PickerDialog } from "../../components/PickerDialog";

// Choosing one product by code, name or barcode (inactive ones too, marked).
export function ProductPicker({ onPick, onClose }: { onPick: (p: ProductRow) => void; onClose: () => void }) {
  return (
    <PickerDialog<ProductRow>
      title="Pilih Produk"
      subtitle="Ketik kode, nama, atau barcode. Enter untuk memilih."
      placeholder="Cari produk (kode / nama / barcode)..."
      search={(text) => api.ListProducts(text, 100)}
      debounceMs={250}
      columns={[
        { head: "Kode", cell: (p) => <span class="num">{p.kode}</span> },
        {
          head: "Nama Produk",
          cell: (p) => (
            <>
              {p.nama}
              <InactiveMark aktif={p.aktif} />
            </>
          ),
        },
        { head: "Harga Jual", align: "right", cell: (p) => <Money value={p.hargaJual} class="amber" /> },
        { head: "Satuan", cell: (p) => p.satuan },
      ]}
      rowKey={(p) => p.kode}
      emptyText="Produk tidak ditemukan."
      noun="produk"
      onPick={onPick}
      onClose={onClose}
    />
  );
}
