import { useState } from "preact/hooks";
import { Factory } from "lucide-preact";
import { api, type SupplierRow } from "../../api";
import { FormDialog, TextField } from "../../components/FormDialog";
import { filterRows, ListScreen } from "../../components/ListScreen";
import { RemoveDialog } from "../../components/RemoveDialog";
import { filled } from "./forms";
import { newSupplier, orDash } from "./records";
import { useLoad } from "../../components/useLoad";
import { useRecordScreen } from "./useRecordScreen";

export function SupplierScreen() {
  const [filter, setFilter] = useState("");
  const list = useLoad(() => api.ListSupplier(), [], { debounceMs: 250 });
  const ed = useRecordScreen<SupplierRow>(list.reload, list.error);
  const f = ed.form;
  return (
    <>
      <ListScreen
        icon={Factory}
        placeholder="Cari supplier (kode / nama / telepon)..."
        filter={filter}
        onFilter={setFilter}
        noun="supplier"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="Supplier Baru"
        onNew={() => ed.openNew(newSupplier())}
        msg={ed.msg}
        rows={filterRows(list.data, filter, (s) => [s.nama, s.kode, s.telepon])}
        answered={list.data !== undefined}
        rowKey={(s) => s.kode}
        emptyText="Tidak ada supplier."
        columns={[
          { head: "Kode", cell: (s) => <span class="num">{s.kode}</span> },
          { head: "Nama Supplier", cell: (s) => s.nama },
          { head: "Telepon", cell: (s) => <span class="num">{orDash(s.telepon)}</span> },
          { head: "Alamat", cell: (s) => orDash(s.alamat) },
        ]}
        onEdit={ed.openEdit}
        onRemove={ed.askRemove}
      />
      {f ? (
        <FormDialog
          title={f.isNew ? "Tambah Supplier" : "Edit Supplier · " + f.rec.kode}
          saveLabel="Simpan"
          ready={filled(f.rec.kode, f.rec.nama)}
          busy={ed.busy}
          error={f.error}
          onSave={() => ed.save((s, baru) => api.SaveSupplier(s, baru), (s) => s.nama)}
          onClose={ed.closeForm}
        >
          <TextField label="Kode *" num readOnly={!f.isNew} value={f.rec.kode} onInput={(kode) => ed.edit({ kode })} />
          <TextField label="Nama *" value={f.rec.nama} onInput={(nama) => ed.edit({ nama })} />
          <TextField label="Telepon" num value={f.rec.telepon} onInput={(telepon) => ed.edit({ telepon })} />
          <TextField label="Alamat" value={f.rec.alamat} onInput={(alamat) => ed.edit({ alamat })} />
        </FormDialog>
      ) : null}
      {ed.removing ? (
        <RemoveDialog
          title="Hapus supplier?"
          text={"Supplier " + ed.removing.nama + " akan dihapus. Pembelian yang ada tidak terhapus."}
          actionLabel="Hapus"
          busy={ed.busy}
          onConfirm={() => ed.remove((s) => api.DeleteSupplier(s.kode), (s) => s.nama + " dihapus.")}
          onClose={ed.cancelRemove}
        />
      ) : null}
    </>
  );
}
