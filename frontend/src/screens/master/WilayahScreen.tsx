import { useState } from "preact/hooks";
import { MapPin } from "lucide-preact";
import { api, type Wilayah } from "../../api";
import { Confirm } from "../../components/Confirm";
import { Field, FormDialog } from "../../components/FormDialog";
import { ListScreen } from "../../components/ListScreen";
import { filledTrimmed } from "./forms";
import { useLoad } from "../../components/useLoad";
import { useRecordScreen } from "./useRecordScreen";
import { groupByLevel, LEVELS, levelExample, levelName, newRegion, parentChoices } from "./wilayah";

export function WilayahScreen() {
  const [filter, setFilter] = useState("");
  const [level, setLevel] = useState(0);
  // This screen loads at once and, unlike the others, tells when the list could not be read.
  const list = useLoad(() => api.ListWilayah(), []);
  const ed = useRecordScreen<Wilayah>(list.reload, list.error);
  const groups = groupByLevel(list.data, filter, level);
  const f = ed.form;
  const parents = f ? parentChoices(list.data, f.rec.level) : [];
  return (
    <>
      <ListScreen
        icon={MapPin}
        searchIcon={MapPin}
        placeholder="Cari wilayah..."
        filter={filter}
        onFilter={setFilter}
        extraTools={
          <select class="input level-select" aria-label="Level" value={level} onChange={(e) => setLevel(Number(e.currentTarget.value))}>
            <option value={0}>Semua level</option>
            {LEVELS.map((l) => (
              <option key={l} value={l}>
                {levelName(l)}
              </option>
            ))}
          </select>
        }
        noun="wilayah"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="Wilayah Baru"
        onNew={() => ed.openNew(newRegion(level))}
        msg={ed.msg}
        rows={groups.flatMap((g) => g.rows)}
        answered={list.data !== undefined}
        groups={groups.map((g) => ({ key: g.level, heading: g.heading, rows: g.rows }))}
        rowKey={(w) => w.kode}
        emptyText="Belum ada wilayah. Tambahkan Tingkat 1 dulu, lalu Tingkat 2, lalu Tingkat 3."
        columns={[
          { head: "Wilayah", cell: (w) => w.nama },
          { head: "Induk", cell: (w) => w.parentNama || "—" },
          { head: "Kode", cell: (w) => <span class="num muted">{w.kode}</span> },
          { head: "Pelanggan", align: "right", cell: (w) => <span class="num green">{w.jumlahPelanggan}</span> },
        ]}
        onEdit={ed.openEdit}
        onRemove={ed.askRemove}
      />
      {f ? (
        <FormDialog
          title={f.isNew ? "Tambah Wilayah" : "Edit Wilayah · " + f.rec.nama}
          saveLabel="Simpan Wilayah"
          ready={filledTrimmed(f.rec.nama)}
          busy={ed.busy}
          error={f.error}
          onSave={() => ed.save((w, baru) => api.SaveWilayah(w, baru), (w) => w.nama)}
          onClose={ed.closeForm}
        >
          <Field label="Level">
            <select class="input" value={f.rec.level} onChange={(e) => ed.edit({ level: Number(e.currentTarget.value), parentId: 0 })}>
              {LEVELS.map((l) => (
                <option key={l} value={l}>
                  {levelName(l)}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Nama *">
            <input class="input" placeholder={levelExample(f.rec.level)} value={f.rec.nama} onInput={(e) => ed.edit({ nama: e.currentTarget.value })} />
          </Field>
          {f.rec.level > 1 ? (
            <Field
              label={"Induk (" + levelName(f.rec.level - 1) + ")"}
              wide
              note={
                parents.length === 0 ? (
                  <span class="warn">{"Belum ada " + levelName(f.rec.level - 1) + ". Tambah dulu di tingkat atas."}</span>
                ) : null
              }
            >
              <select class="input" value={f.rec.parentId} onChange={(e) => ed.edit({ parentId: Number(e.currentTarget.value) })}>
                <option value={0}>-- pilih induk --</option>
                {parents.map((p) => (
                  <option key={p.id} value={p.id}>
                    {p.nama}
                  </option>
                ))}
              </select>
            </Field>
          ) : null}
          <Field label="Kode (biarkan kosong untuk dibuat otomatis)" wide>
            <input class="input num" placeholder="WIL..." value={f.rec.kode} readOnly={!f.isNew} onInput={(e) => ed.edit({ kode: e.currentTarget.value })} />
          </Field>
        </FormDialog>
      ) : null}
      {ed.removing ? (
        <Confirm
          title="Hapus Wilayah"
          danger
          confirmLabel="Hapus"
          message={
            "Wilayah \"" +
            ed.removing.nama +
            "\" akan dihapus beserta wilayah anak-anaknya. Riwayat penjualan tidak ikut terhapus. Hanya boleh jika tidak ada pelanggan yang memakainya."
          }
          onConfirm={() => ed.remove((w) => api.DeleteWilayah(w.kode), (w) => w.nama + " dihapus.")}
          onClose={ed.cancelRemove}
        />
      ) : null}
    </>
  );
}
