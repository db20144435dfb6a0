import { useState } from "preact/hooks";
import { Layers, Package } from "lucide-preact";
import { api, type LevelHarga, type ProductRow } from "../../api";
import { ActiveBadge } from "../../components/Badge";
import { Field, FormDialog, TextField } from "../../components/FormDialog";
import { filterRows, ListScreen } from "../../components/ListScreen";
import { NumberInput } from "../../components/NumberInput";
import { RemoveDialog } from "../../components/RemoveDialog";
import { filledTrimmed } from "./forms";
import { HargaProdukDialog } from "./HargaProdukDialog";
import { ProductPicker } from "./ProductPicker";
import { newPriceLevel, nextOrder } from "./records";
import { useLoad } from "../../components/useLoad";
import { useRecordScreen } from "./useRecordScreen";

export function LevelHargaScreen() {
  const [filter, setFilter] = useState("");
  const [picking, setPicking] = useState(false);
  const [product, setProduct] = useState<ProductRow | null>(null);
  const list = useLoad(() => api.ListLevelHarga(), [], { debounceMs: 250 });
  const ed = useRecordScreen<LevelHarga>(list.reload, list.error);
  const f = ed.form;
  return (
    <>
      <ListScreen
        icon={Layers}
        placeholder="Cari level harga (kode / nama)..."
        filter={filter}
        onFilter={setFilter}
        extraTools={
          <button class="btn" onClick={() => setPicking(true)}>
            <Package size={14} /> Harga per Produk
          </button>
        }
        noun="level harga"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="Level Harga Baru"
        onNew={() => ed.openNew(newPriceLevel(nextOrder(list.data)))}
        msg={ed.msg}
        rows={filterRows(list.data, filter, (l) => [l.nama, l.kode])}
        answered={list.data !== undefined}
        rowKey={(l) => l.kode}
        rowClass={(l) => (l.aktif === 0 ? "inactive" : "")}
        emptyText="Belum ada level harga."
        columns={[
          { head: "Urutan", align: "right", cell: (l) => <span class="num muted">{l.urutan}</span> },
          { head: "Kode", cell: (l) => <span class="num amber">{l.kode}</span> },
          { head: "Nama Level", cell: (l) => l.nama },
          {
            head: "Status",
            cell: (l) => <ActiveBadge aktif={l.aktif} />,
          },
        ]}
        onEdit={ed.openEdit}
        onRemove={ed.askRemove}
        canRemove={(l) => l.aktif !== 0}
        removeTitle="Nonaktifkan"
      />
      {f ? (
        <FormDialog
          title={f.isNew ? "Tambah Level Harga" : "Edit Level Harga · " + f.rec.kode}
          saveLabel="Simpan"
          ready={filledTrimmed(f.rec.kode, f.rec.nama)}
          busy={ed.busy}
          error={f.error}
          onSave={() => ed.save((l) => api.SaveLevelHarga(l), (l) => l.nama)}
          onClose={ed.closeForm}
          size="narrow"
        >
          <TextField label="Kode *" num readOnly={!f.isNew} value={f.rec.kode} onInput={(kode) => ed.edit({ kode })} />
          <Field label="Urutan" note="Urutan tombol level di kasir.">
            <NumberInput value={f.rec.urutan} onChange={(urutan) => ed.edit({ urutan })} />
          </Field>
          <TextField label="Nama Level *" wide value={f.rec.nama} onInput={(nama) => ed.edit({ nama })} />
          <label class="field-check wide">
            <input type="checkbox" checked={f.rec.aktif === 1} onChange={(e) => ed.edit({ aktif: e.currentTarget.checked ? 1 : 0 })} />
            Level aktif
          </label>
        </FormDialog>
      ) : null}
      {ed.removing ? (
        <RemoveDialog
          title="Nonaktifkan level harga?"
          text={"Level harga " + ed.removing.nama + " akan dinonaktifkan. Harga per produk di level ini tetap tersimpan."}
          actionLabel="Nonaktifkan"
          busy={ed.busy}
          onConfirm={() => ed.remove((l) => api.DeleteLevelHarga(l.kode), (l) => l.nama + " dinonaktifkan.")}
          onClose={ed.cancelRemove}
        />
      ) : null}
      {picking ? (
        <ProductPicker
          onPick={(p) => {
            setPicking(false);
            setProduct(p);
          }}
          onClose={() => setPicking(false)}
        />
      ) : null}
      {product ? <HargaProdukDialog product={product} onClose={() => setProduct(null)} /> : null}
    </>
  );
}
