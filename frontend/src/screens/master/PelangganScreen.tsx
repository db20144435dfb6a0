import { useState } from "preact/hooks";
import { RotateCcw, Users } from "lucide-preact";
import { InactiveMark } from "../../components/Badge";
import { api, type Pelanggan } from "../../api";
import { Field, FormDialog, TextField } from "../../components/FormDialog";
import { filterRows, ListScreen } from "../../components/ListScreen";
import { NumberInput } from "../../components/NumberInput";
import { RemoveDialog } from "../../components/RemoveDialog";
import { fmtNum } from "../../format";
import { filledTrimmed, fmtDec } from "./forms";
import { customerLevelOption } from "./levels";
import { customerLevelText, newCustomer, orDash } from "./records";
import { RegionPicker } from "./RegionPicker";
import { useLoad } from "../../components/useLoad";
import { useRecordScreen } from "./useRecordScreen";
import { customerRegionText } from "./wilayah";

export function PelangganScreen() {
  const [filter, setFilter] = useState("");
  const list = useLoad(
    () => Promise.all([api.ListPelanggan(), api.ListLevelPelanggan(), api.ListWilayah()]),
    [],
    { debounceMs: 250 },
  );
  const ed = useRecordScreen<Pelanggan>(list.reload, list.error);
  const [rows, levels, regions] = list.data ?? [null, null, null];
  const f = ed.form;
  const levelKnown = f && (levels ?? []).some((l) => l.kode === f.rec.levelKode);
  return (
    <>
      <ListScreen
        icon={Users}
        placeholder="Cari pelanggan (kode / nama / telepon)..."
        filter={filter}
        onFilter={setFilter}
        noun="pelanggan"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="Pelanggan Baru"
        onNew={() => ed.openNew(newCustomer())}
        msg={ed.msg}
        rows={filterRows(rows, filter, (c) => [c.nama, c.kode, c.telepon])}
        answered={list.data !== undefined}
        rowKey={(c) => c.kode}
        rowClass={(c) => (c.aktif === 0 ? "inactive" : "")}
        emptyText="Tidak ada pelanggan."
        columns={[
          { head: "Kode", cell: (c) => <span class="num">{c.kode}</span> },
          {
            head: "Nama",
            cell: (c) => (
              <>
                {c.nama}
                <InactiveMark aktif={c.aktif} />
                {c.alamat ? <div class="sub muted">{c.alamat}</div> : null}
              </>
            ),
          },
          { head: "Telepon", cell: (c) => <span class="num">{orDash(c.telepon)}</span> },
          { head: "Level", cell: (c) => <span class="amber">{customerLevelText(c)}</span> },
          {
            head: "Wilayah",
            cell: (c) => customerRegionText(c) || <span class="sub muted">Tidak ditentukan</span>,
          },
          { head: "Poin", align: "right", cell: (c) => <span class="num green">{fmtNum(c.poin)}</span> },
          { head: "Diskon", align: "right", cell: (c) => <span class="num">{fmtDec(c.diskonPersen)}%</span> },
        ]}
        rowActions={(c) =>
          c.aktif === 0 ? (
            <button
              class="btn icon"
              title="Aktifkan kembali"
              aria-label="Aktifkan kembali"
              disabled={ed.busy}
              onClick={() => void ed.run(() => api.RestorePelanggan(c.kode), c.nama + " diaktifkan kembali.")}
            >
              <RotateCcw size={14} />
            </button>
          ) : null
        }
        onEdit={ed.openEdit}
        onRemove={ed.askRemove}
        canRemove={(c) => c.aktif !== 0}
        removeTitle="Nonaktifkan"
      />
      {f ? (
        <FormDialog
          title={f.isNew ? "Tambah Pelanggan" : "Edit Pelanggan · " + f.rec.kode}
          saveLabel="Simpan Pelanggan"
          ready={filledTrimmed(f.rec.kode, f.rec.nama)}
          busy={ed.busy}
          error={f.error}
          onSave={() => ed.save((c, baru) => api.SavePelanggan(c, baru), (c) => c.nama)}
          onClose={ed.closeForm}
        >
          <TextField label="Kode *" num readOnly={!f.isNew} value={f.rec.kode} onInput={(kode) => ed.edit({ kode })} />
          <TextField label="Nama *" value={f.rec.nama} onInput={(nama) => ed.edit({ nama })} />
          <TextField label="Telepon" num value={f.rec.telepon} onInput={(telepon) => ed.edit({ telepon })} />
          <Field label="Poin">
            <NumberInput value={f.rec.poin} onChange={(poin) => ed.edit({ poin })} />
          </Field>
          <TextField label="Alamat" wide value={f.rec.alamat} onInput={(alamat) => ed.edit({ alamat })} />
          <Field label="Level Pelanggan" wide>
            <select class="input" value={f.rec.levelKode} onChange={(e) => ed.edit({ levelKode: e.currentTarget.value })}>
              {levelKnown ? null : <option value={f.rec.levelKode}>— tanpa level —</option>}
              {(levels ?? []).map((l) => (
                <option key={l.kode} value={l.kode}>
                  {customerLevelOption(l)}
                </option>
              ))}
            </select>
          </Field>
          <div class="field wide">
            <span class="field-label label">Wilayah</span>
            <RegionPicker regions={regions ?? []} value={f.rec.wilayahKode} onChange={(wilayahKode) => ed.edit({ wilayahKode })} />
          </div>
        </FormDialog>
      ) : null}
      {ed.removing ? (
        <RemoveDialog
          title="Nonaktifkan pelanggan?"
          text={"Pelanggan " + ed.removing.nama + " akan dinonaktifkan: tidak muncul lagi di kasir, tapi masih bisa diaktifkan kapan saja."}
          note="Riwayat penjualan dan wilayahnya TIDAK ikut hilang, jadi angka laporan Analisa Wilayah tetap utuh."
          actionLabel="Nonaktifkan"
          busy={ed.busy}
          onConfirm={() => ed.remove((c) => api.DeletePelanggan(c.kode), (c) => c.nama + " dinonaktifkan. Riwayat penjualan tetap tersimpan.")}
          onClose={ed.cancelRemove}
        />
      ) : null}
    </>
  );
}
