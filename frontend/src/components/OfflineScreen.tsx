import { DatabaseZap, RotateCw, Settings } from "lucide-preact";
import { useState } from "preact/hooks";
import type { KeadaanServer } from "../api";
import type { OfflineInfo } from "../frame";
import { KeyCap } from "./KeyCap";

const dash = (v: string) => (v ? v : "-");

// What to try first depends on where the program runs and whose database server it uses.
function Advice({ server }: { server: KeadaanServer | null }) {
  if (server?.platform === "linux") {
    return (
      <ol>
        {server.lokal ? (
          <>
            <li>
              Database bawaan dinyalakan dan dijaga Kelantra sendiri. Tutup Kelantra (<b>Ctrl + Q</b>), lalu buka lagi dari menu
              aplikasi.
            </li>
            <li>
              Kalau masih gagal, baca log servernya: <code data-testid="offline-log">{server.log}</code>. Folder data:{" "}
              <code>{server.folderData}</code>.
            </li>
          </>
        ) : (
          <li>
            Database ini server MariaDB/MySQL yang terpisah: pastikan servernya menyala (misalnya <code>sudo systemctl start mariadb</code>)
            dan akunnya benar di <b>Atur Koneksi</b>.
          </li>
        )}
        <li>Kalau database-nya di komputer lain / server, pastikan kabel jaringan nyala dan alamat servernya benar.</li>
      </ol>
    );
  }
  return (
    <ol>
      <li>
        Kalau database bawaan dipakai, cek servicenya masih jalan: tekan <b>Win + R</b>, ketik <code>services.msc</code>, cari{" "}
        <b>KasirMySQL</b>, lalu klik <b>Start</b>.
      </li>
      <li>Kalau PC ini punya antivirus, MySQL sering diblokir. Tambahkan folder aplikasi ke daftar izin.</li>
      <li>Kalau database-nya di komputer lain / server, pastikan kabel jaringan nyala dan alamat servernya benar.</li>
    </ol>
  );
}

export function OfflineScreen({
  info,
  server,
  onRetry,
  onSettings,
}: {
  info: OfflineInfo;
  server: KeadaanServer | null;
  onRetry: () => Promise<void>;
  onSettings: () => void;
}) {
  const [busy, setBusy] = useState(false);
  const address = info.host || info.port ? `${dash(info.host)}:${dash(info.port)}` : "-";
  return (
    <div class="offline">
      <section class="offline-panel" role="alert">
        <div class="offline-title label">
          <DatabaseZap size={16} /> DATABASE TIDAK TERHUBUNG
        </div>
        <div class="offline-body">
          <p style="margin:0">
            Aplikasi tidak bisa menghubungi server database. <span class="warn">Jangan mulai transaksi dulu</span> — data penjualan
            yang lo masukkan sekarang bisa hilang.
          </p>
          <dl class="conn-box num">
            <dt>Server</dt>
            <dd data-testid="offline-server">{address}</dd>
            <dt>Database</dt>
            <dd>{dash(info.database)}</dd>
            <dt>User</dt>
            <dd>{dash(info.user)}</dd>
          </dl>
          <div class="label amber">YANG BISA DICUBA</div>
          <Advice server={server} />
          <div class="actions">
            <button
              class="btn primary"
              disabled={busy}
              onClick={() => {
                setBusy(true);
                void onRetry().finally(() => setBusy(false));
              }}
            >
              <RotateCw size={14} class={busy ? "spin" : ""} /> Coba Lagi
            </button>
            <button class="btn" onClick={onSettings}>
              <Settings size={14} /> Atur Koneksi
            </button>
          </div>
          <div class="note">
            <KeyCap k="Catatan" tone="amber" />
            <span>Data lo aman di server database — yang bermasalah cuma koneksinya. Jangan uninstall aplikasi untuk restart ulang ini.</span>
          </div>
        </div>
      </section>
    </div>
  );
}
