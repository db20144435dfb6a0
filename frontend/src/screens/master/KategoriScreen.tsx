import { useState } from "preact/hooks";
import { Tags } from "lucide-preact";
import { api, type KategoriRow } from "../../api";
import { FormDialog, TextField } from "../../components/FormDialog";
import { filterRows, ListScreen } from "../../components/ListScreen";
import { RemoveDialog } from "../../components/RemoveDialog";
import { filledTrimmed } from "./forms";
import { newCategory } from "./records";
import { useLoad } from "../../components/useLoad";
import { useRecordScreen } from "./useRecordScreen";

export function KategoriScreen() {
  const [filter, setFilter] = useState("");
  const list = useLoad(() => api.ListKategori(), [], { debounceMs: 250 });
  const ed = useRecordScreen<KategoriRow>(list.reload, list.error);
  const f = ed.form;
  return (
    <>
      <ListScreen
        icon={Tags}
        placeholder="Cari kategori (kode / nama)..."
        filter={filter}
        onFilter={setFilter}
        noun="kategori"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="Kategori Baru"
        onNew={() => ed.openNew(newCategory())}
        msg={ed.msg}
        rows={filterRows(list.data, filter, (k) => [k.nama, k.kode])}
        answered={list.data !== undefined}
        rowKey={(k) => k.kode}
        emptyText="Tidak ada kategori."
        columns={[
          { head: "Kode", cell: (k) => <span class="num">{k.kode}</span> },
          { head: "Nama Kategori", cell: (k) => k.nama },
          { head: "Jumlah Produk", align: "right", cell: (k) => <span class="num green">{k.jumlahProduk}</span> },
        ]}
        onEdit={ed.openEdit}
        onRemove={ed.askRemove}
      />
      {f ? (
        <FormDialog
          title={f.isNew ? "Tambah Kategori" : "Edit Kategori · " + f.rec.kode}
          saveLabel="Simpan"
          ready={filledTrimmed(f.rec.kode, f.rec.nama)}
          busy={ed.busy}
          error={f.error}
          onSave={() => ed.save((k, baru) => api.SaveKategori(k, baru), (k) => k.nama)}
          onClose={ed.closeForm}
          size="narrow"
        >
          <TextField label="Kode *" wide num readOnly={!f.isNew} value={f.rec.kode} onInput={(kode) => ed.edit({ kode })} />
          <TextField label="Nama Kategori *" wide value={f.rec.nama} onInput={(nama) => ed.edit({ nama })} />
        </FormDialog>
      ) : null}
      {ed.removing ? (
        <RemoveDialog
          title="Hapus kategori?"
          text={"Kategori " + ed.removing.nama + " akan dihapus. Produk yang memakainya akan jadi tanpa kategori."}
          actionLabel="Hapus"
          busy={ed.busy}
          onConfirm={() =>
            ed.remove(
              (k) => api.DeleteKategori(k.kode),
              (k) => k.nama + " dihapus. Produk yang memakai kategori ini akan di-set ke tanpa kategori.",
            )
          }
          onClose={ed.cancelRemove}
        />
      ) : null}
    </>
  );
}
