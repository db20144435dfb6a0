import { useState } from "preact/hooks";
import { UserCog } from "lucide-preact";
import { ActiveBadge } from "../../components/Badge";
import { api, type UserRow } from "../../api";
import { Field, FormDialog, TextField } from "../../components/FormDialog";
import { filterRows, ListScreen } from "../../components/ListScreen";
import { RemoveDialog } from "../../components/RemoveDialog";
import { filled } from "./forms";
import { newUser, pinDots } from "./records";
import { useLoad } from "../../components/useLoad";
import { useRecordScreen } from "./useRecordScreen";

const ROLES = [
  { value: "ADMIN", label: "Admin" },
  { value: "KASIR", label: "Kasir" },
];

export function UsersScreen() {
  const [filter, setFilter] = useState("");
  const list = useLoad(() => api.ListUsers(), [], { debounceMs: 250 });
  const ed = useRecordScreen<UserRow>(list.reload, list.error);
  const f = ed.form;
  return (
    <>
      <ListScreen
        icon={UserCog}
        placeholder="Cari user (username / nama)..."
        filter={filter}
        onFilter={setFilter}
        noun="user"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="User Baru"
        onNew={() => ed.openNew(newUser())}
        msg={ed.msg}
        rows={filterRows(list.data, filter, (u) => [u.nama, u.username])}
        answered={list.data !== undefined}
        rowKey={(u) => u.username}
        emptyText="Tidak ada user."
        columns={[
          { head: "Username", cell: (u) => <span class="num">{u.username}</span> },
          { head: "Nama", cell: (u) => u.nama },
          { head: "PIN", cell: (u) => <span class="num muted">{pinDots(u.pin)}</span> },
          { head: "Role", cell: (u) => <span class="amber">{u.role}</span> },
          {
            head: "Status",
            cell: (u) => <ActiveBadge aktif={u.aktif} />,
          },
        ]}
        onEdit={ed.openEdit}
        onRemove={ed.askRemove}
      />
      {f ? (
        <FormDialog
          title={f.isNew ? "Tambah User" : "Edit User · " + f.rec.username}
          saveLabel="Simpan"
          ready={filled(f.rec.username, f.rec.nama)}
          busy={ed.busy}
          error={f.error}
          onSave={() => ed.save((u, baru) => api.SaveUser(u, baru), (u) => u.nama)}
          onClose={ed.closeForm}
        >
          <TextField label="Username *" num readOnly={!f.isNew} value={f.rec.username} onInput={(username) => ed.edit({ username })} />
          <TextField label="Nama *" value={f.rec.nama} onInput={(nama) => ed.edit({ nama })} />
          <Field label="PIN" note="4 sampai 6 angka; kosongkan kalau tanpa PIN">
            <input
              class="input num"
              type="password"
              inputMode="numeric"
              autocomplete="new-password"
              value={f.rec.pin}
              onInput={(e) => ed.edit({ pin: e.currentTarget.value })}
            />
          </Field>
          <Field label="Role">
            <select class="input" value={f.rec.role} onChange={(e) => ed.edit({ role: e.currentTarget.value })}>
              {ROLES.map((r) => (
                <option key={r.value} value={r.value}>
                  {r.label}
                </option>
              ))}
            </select>
          </Field>
          <label class="field-check wide">
            <input type="checkbox" checked={f.rec.aktif === 1} onChange={(e) => ed.edit({ aktif: e.currentTarget.checked ? 1 : 0 })} />
            User aktif
          </label>
        </FormDialog>
      ) : null}
      {ed.removing ? (
        <RemoveDialog
          title="Hapus user?"
          text={"User " + ed.removing.nama + " akan dihapus. Transaksi lama tetap menyimpan nama kasir."}
          actionLabel="Hapus"
          busy={ed.busy}
          onConfirm={() => ed.remove((u) => api.DeleteUser(u.username), (u) => u.nama + " dihapus.")}
          onClose={ed.cancelRemove}
        />
      ) : null}
    </>
  );
}
