import { KeyRound } from "lucide-preact";

// The whole window when the serving program refuses the page's access token: a tab left open from
// an earlier run of the program (each run has a new token), or the address opened without its
// token. Nothing else works then, so nothing else is drawn.
export function AccessRefused({ origin }: { origin: string }) {
  return (
    <div class="offline access-refused">
      <section class="offline-panel" role="alert">
        <div class="offline-title label">
          <KeyRound size={16} /> HALAMAN INI SUDAH TIDAK BERLAKU
        </div>
        <div class="offline-body">
          <p style="margin:0">
            Kelantra menolak halaman ini karena token aksesnya tidak berlaku lagi — biasanya karena program sudah dijalankan ulang
            dan memakai token baru. <span class="warn">Data lo tetap aman.</span>
          </p>
          <p>
            Buka alamat yang dicetak Kelantra di terminal waktu program dijalankan, yaitu baris yang diawali <b>[SERVER]</b>:
          </p>
          <p>
            <code data-testid="access-address">{origin}/?token=…</code>
          </p>
          <p class="muted" style="margin-bottom:0">Halaman ini boleh ditutup setelah alamat baru dibuka.</p>
        </div>
      </section>
    </div>
  );
}
