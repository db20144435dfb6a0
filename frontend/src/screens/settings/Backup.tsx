import { DatabaseBackup, FileText, History, RotateCcw } from "lucide-preact";
import { useRef, useState } from "preact/hooks";
import { api, errorText, type BackupInfo } from "../../api";
import { Banner, type Msg } from "../../components/Banner";
import { Confirm } from "../../components/Confirm";
import { Panel, SettingsPage } from "../../components/SettingsPage";
import { useLoad } from "../../components/useLoad";
import { configFilePath, shown } from "./rules";

async function loadBackups() {
  const [cfg, db, list] = await Promise.all([api.GetConfig(), api.GetDBInfo(), api.ListBackups()]);
  return { path: configFilePath(cfg), db, list };
}

export function Backup() {
  const loaded = useLoad(loadBackups, []);
  const [busy, setBusy] = useState<"backup" | "restore" | null>(null);
  const [msg, setMsg] = useState<Msg | null>(null);
  const [asking, setAsking] = useState<BackupInfo | null>(null);
  // Set synchronously, so a second click or Enter before the next render starts nothing.
  const running = useRef(false);

  // Backup and restore share one busy flag: neither starts while the other runs.
  const run = async (kind: "backup" | "restore", action: () => Promise<string>) => {
    if (running.current) return;
    running.current = true;
    setBusy(kind);
    try {
      setMsg({ ok: true, text: await action() });
      loaded.reload();
    } catch (e) {
      setMsg({ ok: false, text: errorText(e) });
    } finally {
      running.current = false;
      setBusy(null);
    }
  };

  const backup = () => run("backup", async () => "Backup dibuat: " + (await api.BackupDB()));

  const restore = (b: BackupInfo) => {
    setAsking(null);
    void run("restore", async () => {
      await api.RestoreDB(b.path);
      return `Database dipulihkan dari ${b.nama}.`;
    });
  };

  const info = loaded.data;
  const list = info?.list ?? [];
  const backupButton = (
    <button class="btn primary" disabled={busy !== null} onClick={() => void backup()}>
      <DatabaseBackup size={14} class={busy === "backup" ? "spin" : ""} /> {busy === "backup" ? "Membuat backup..." : "Backup Sekarang"}
    </button>
  );

  return (
    <SettingsPage icon={DatabaseBackup} title="Backup Data">
      <Panel title="Database">
        <dl class="conn-box num">
          <dt>Server</dt>
          <dd>{info ? `${info.db.host}:${info.db.port}` : "—"}</dd>
          <dt>Database</dt>
          <dd>{shown(info?.db.database)}</dd>
          <dt>User</dt>
          <dd>{shown(info?.db.user)}</dd>
          <dt>File Config</dt>
          <dd>{shown(info?.path)}</dd>
        </dl>
        <div class="settings-actions">{backupButton}</div>
        <Banner msg={msg} />
      </Panel>
      <Panel title={`RIWAYAT BACKUP (${list.length})`} icon={History} testId="backup-history">
        {list.length === 0 ? (
          <p class="muted">
            Belum ada backup. Klik <span class="amber">Backup Sekarang</span> untuk membuat yang pertama.
          </p>
        ) : (
          <ul class="backup-list">
            {list.map((b) => (
              <li key={b.path} class="backup-row" data-name={b.nama}>
                <FileText size={18} class="amber" />
                <div class="backup-text">
                  <div class="num">{b.nama}</div>
                  <div class="muted num">
                    {b.waktu} · {b.sizeKb} KB
                    {b.pengaman ? <span class="backup-kind amber"> · backup pengaman, dibuat otomatis sebelum restore</span> : null}
                  </div>
                </div>
                <button class="btn" disabled={busy !== null} onClick={() => setAsking(b)}>
                  <RotateCcw size={14} /> Restore
                </button>
              </li>
            ))}
          </ul>
        )}
      </Panel>
      <p class="settings-note muted">
        Backup memakai <b>mysqldump</b> jadi hasilnya file teks <b>.sql</b>, bukan file database. Hasilnya tersimpan di folder <b>backup/</b>.
        Restore otomatis membuat backup pengaman dulu sebelum menimpa data.
      </p>
      {asking && (
        <Confirm
          title="Restore Database"
          confirmLabel="Restore Sekarang"
          danger
          message={`Seluruh data saat ini akan diganti dengan isi ${asking.nama} (${asking.waktu}). Sale, pembelian, produk, dan pelanggan yang tercatat setelah backup itu akan hilang dari aplikasi. Backup pengaman otomatis dibuat dulu, jadi data lama masih bisa dikembalikan kalau ternyata salah pilih.`}
          onConfirm={() => restore(asking)}
          onClose={() => setAsking(null)}
        />
      )}
    </SettingsPage>
  );
}
