import { useState } from "preact/hooks";
import { Boxes, Layers } from "lucide-preact";
import { InactiveMark } from "../../components/Badge";
import { api, type ProductRow } from "../../api";
import { Field, FormDialog, TextField } from "../../components/FormDialog";
import { ListScreen } from "../../components/ListScreen";
import { Money } from "../../components/Num";
import { NumberInput } from "../../components/NumberInput";
import { RemoveDialog } from "../../components/RemoveDialog";
import { fmtNum } from "../../format";
import { filledTrimmed } from "./forms";
import { HargaProdukDialog } from "./HargaProdukDialog";
import { newProduct, orDash, stockLow } from "./records";
import { useLoad } from "../../components/useLoad";
import { useRecordScreen } from "./useRecordScreen";

// The back end filters products by the typed text; the page shows at most this many.
const LIMIT = 200;

export function ProdukScreen() {
  const [filter, setFilter] = useState("");
  const [prices, setPrices] = useState<ProductRow | null>(null);
  const list = useLoad(
    () => Promise.all([api.ListProducts(filter, LIMIT), api.ListKategori()]),
    [filter],
    { debounceMs: 250 },
  );
  const ed = useRecordScreen<ProductRow>(list.reload, list.error);
  const [rows, kategori] = list.data ?? [null, null];
  const f = ed.form;
  const num = (key: "hargaBeli" | "hargaJual" | "stok" | "stokMin", label: string) =>
    f ? (
      <Field label={label}>
        <NumberInput value={f.rec[key]} onChange={(v) => ed.edit({ [key]: v })} />
      </Field>
    ) : null;
  return (
    <>
      <ListScreen
        icon={Boxes}
        placeholder="Cari produk (kode / nama / barcode)..."
        filter={filter}
        onFilter={setFilter}
        noun="produk"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="Produk Baru"
        onNew={() => ed.openNew(newProduct())}
        msg={ed.msg}
        rows={rows}
        answered={list.data !== undefined}
        rowKey={(p) => p.kode}
        emptyText="Tidak ada produk."
        columns={[
          { head: "Kode", cell: (p) => <span class="num">{p.kode}</span> },
          {
            head: "Nama",
            cell: (p) => (
              <>
                {p.nama} <span class="unit label">{p.satuan}</span>
                <InactiveMark aktif={p.aktif} />
              </>
            ),
          },
          { head: "Kategori", cell: (p) => orDash(p.kategori) },
          { head: "Harga Beli", align: "right", cell: (p) => <Money value={p.hargaBeli} /> },
          { head: "Harga Jual", align: "right", cell: (p) => <Money value={p.hargaJual} class="amber strong" /> },
          { head: "Stok", align: "right", cell: (p) => <span class={`num ${stockLow(p) ? "red" : ""}`}>{fmtNum(p.stok)}</span> },
          { head: "Min", align: "right", cell: (p) => <span class="num">{fmtNum(p.stokMin)}</span> },
        ]}
        rowActions={(p) => (
          <button class="btn icon" title="Harga per Level" aria-label="Harga per Level" onClick={() => setPrices(p)}>
            <Layers size={14} />
          </button>
        )}
        onEdit={ed.openEdit}
        onRemove={ed.askRemove}
        removeTitle="Nonaktifkan"
      />
      {f ? (
        <FormDialog
          title={f.isNew ? "Tambah Produk" : "Edit Produk · " + f.rec.kode}
          saveLabel="Simpan Produk"
          ready={filledTrimmed(f.rec.kode, f.rec.nama)}
          busy={ed.busy}
          error={f.error}
          onSave={() => ed.save((p, baru, opened) => api.SaveProduct(p, baru, baru ? null : opened.stok), (p) => p.nama)}
          onClose={ed.closeForm}
        >
          <TextField label="Kode *" num readOnly={!f.isNew} value={f.rec.kode} onInput={(kode) => ed.edit({ kode })} />
          <TextField label="Barcode" num value={f.rec.barcode} onInput={(barcode) => ed.edit({ barcode })} />
          <TextField label="Nama Produk *" wide value={f.rec.nama} onInput={(nama) => ed.edit({ nama })} />
          <Field label="Kategori">
            <input
              class="input"
              list="kategori-names"
              placeholder="Pilih / ketik kategori baru"
              value={f.rec.kategori}
              onInput={(e) => ed.edit({ kategori: e.currentTarget.value })}
            />
          </Field>
          <datalist id="kategori-names">
            {(kategori ?? []).map((k) => (
              <option key={k.kode} value={k.nama} />
            ))}
          </datalist>
          <TextField label="Satuan" value={f.rec.satuan} onInput={(satuan) => ed.edit({ satuan })} />
          {num("hargaBeli", "Harga Beli")}
          {num("hargaJual", "Harga Jual")}
          {num("stok", "Stok")}
          {num("stokMin", "Stok Minimum")}
          <label class="field-check wide">
            <input type="checkbox" checked={f.rec.aktif === 1} onChange={(e) => ed.edit({ aktif: e.currentTarget.checked ? 1 : 0 })} />
            {"Produk aktif (tampil di katalog & kasir)"}
          </label>
        </FormDialog>
      ) : null}
      {ed.removing ? (
        <RemoveDialog
          title="Nonaktifkan produk?"
          text={"Produk " + ed.removing.nama + " akan disembunyikan dari katalog aktif. Riwayat penjualan tidak terhapus."}
          actionLabel="Nonaktifkan"
          busy={ed.busy}
          onConfirm={() => ed.remove((p) => api.DeleteProduct(p.kode), (p) => p.nama + " dinonaktifkan.")}
          onClose={ed.cancelRemove}
        />
      ) : null}
      {prices ? <HargaProdukDialog product={prices} onClose={() => setPrices(null)} /> : null}
    </>
  );
}
