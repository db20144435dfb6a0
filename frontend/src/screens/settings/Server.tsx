import { AlertTriangle, ArrowLeftRight, Cloud, Plug, Save, Server as ServerIcon } from "lucide-preact";
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { api, errorText, type StatusSinkron } from "../../api";
import { Banner, type Msg } from "../../components/Banner";
import { Field, Panel, SettingsPage } from "../../components/SettingsPage";
import { lastSentShown, syncButtons, type SyncAction } from "./rules";

const POLL_MS = 15000;

function StatBox({ label, value, tone, testId }: { label: string; value: string | number; tone?: "green" | "amber" | "danger"; testId: string }) {
  return (
    <div class={`stat-box ${tone ?? ""}`} data-testid={testId}>
      <span class="label">{label}</span>
      <span class="stat-value num">{value}</span>
    </div>
  );
}

export function Server() {
  const [status, setStatus] = useState<StatusSinkron | null>(null);
  const [address, setAddress] = useState("");
  const [token, setToken] = useState("");
  const [busy, setBusy] = useState<SyncAction | null>(null);
  const [msg, setMsg] = useState<Msg | null>(null);
  const alive = useRef(true);
  // The address field is filled once, from the first answer, and only while it is still empty.
  const filled = useRef(false);

  const refresh = useCallback(async () => {
    let s: StatusSinkron;
    try {
      s = await api.GetStatusSinkron();
    } catch {
      return; // a failed status read changes nothing on screen
    }
    if (!alive.current) return;
    setStatus(s);
    if (!filled.current) {
      filled.current = true;
      setAddress((a) => a || s.serverUrl || s.serverBawaan);
    }
  }, []);

  useEffect(() => {
    alive.current = true;
    void refresh();
    const timer = setInterval(() => void refresh(), POLL_MS);
    return () => {
      alive.current = false;
      clearInterval(timer);
    };
  }, [refresh]);

  const run = async (action: SyncAction, work: () => Promise<string>) => {
    setBusy(action);
    try {
      const text = await work();
      if (alive.current) setMsg({ ok: true, text });
    } catch (e) {
      if (alive.current) setMsg({ ok: false, text: errorText(e) });
    } finally {
      if (alive.current) setBusy(null);
    }
  };

  const save = () =>
    run("save", async () => {
      await api.SetServerSync(address.trim(), token);
      await refresh();
      return "Server sinkron disimpan.";
    });

  const test = () => run("test", () => api.TestKoneksiServer(address.trim(), token));

  const sync = () =>
    run("sync", async () => {
      const [, message] = await api.SinkronkanSekarang();
      await refresh();
      return message || "Sinkronisasi selesai.";
    });

  const can = syncButtons(busy, address, status?.serverUrl);
  const waiting = status?.antrean ?? 0;
  const failed = status?.gagal ?? 0;

  return (
    <SettingsPage icon={ServerIcon} title="Server & Sinkronisasi">
      <Panel title="Status Sinkronisasi" icon={Cloud}>
        <div class="stat-row">
          <StatBox label="Terkirim" value={status?.terkirim ?? "—"} tone="green" testId="stat-terkirim" />
          <StatBox label="Menunggu" value={status?.antrean ?? "—"} tone={waiting > 0 ? "amber" : undefined} testId="stat-menunggu" />
          <StatBox label="Gagal" value={status?.gagal ?? "—"} tone={failed > 0 ? "danger" : undefined} testId="stat-gagal" />
          <StatBox label="Server" value={status?.serverUrl ? "Aktif" : "Belum"} tone={status?.serverUrl ? "green" : undefined} testId="stat-server" />
        </div>
        {lastSentShown(status?.terakhirKirim) && <p class="num" data-testid="last-sent">Terakhir terkirim: {status?.terakhirKirim}</p>}
        {status?.terakhirError && (
          <p class="sync-error" data-testid="last-error">
            <AlertTriangle size={14} /> {status.terakhirError}
          </p>
        )}
        {status?.serial && <p class="muted num">Serial mesin: {status.serial}</p>}
      </Panel>
      <Panel title="Alamat Server">
        <div class="settings-form">
          <Field label="Alamat Server" full>
            <input class="input" name="serverUrl" placeholder={status?.serverBawaan} value={address} onInput={(e) => setAddress(e.currentTarget.value)} />
          </Field>
          <p class="muted">Alamat server tempat data penjualan dikirim. Kosongkan kalau mau dipakai tanpa sinkronisasi.</p>
          <Field label="API Key Sinkron" full>
            <input class="input" type="password" name="token" autocomplete="off" value={token} onInput={(e) => setToken(e.currentTarget.value)} />
          </Field>
        </div>
        <div class="settings-actions">
          <button class="btn primary" disabled={!can.save} onClick={() => void save()}>
            <Save size={14} /> Simpan
          </button>
          <button class="btn" disabled={!can.test} onClick={() => void test()}>
            <Plug size={14} /> {busy === "test" ? "Menguji..." : "Tes Koneksi"}
          </button>
          <button class="btn" disabled={!can.sync} onClick={() => void sync()}>
            <ArrowLeftRight size={14} class={busy === "sync" ? "spin" : ""} /> {busy === "sync" ? "Mengirim..." : "Sinkronkan Sekarang"}
          </button>
        </div>
        <Banner msg={msg} />
      </Panel>
      <Panel title="Cara kerjanya" tone="green">
        <p>
          Kasir tetap jalan normal tanpa internet. Setiap penjualan disimpan di komputer ini dulu, lalu dikirim ke server otomatis tiap menit, atau tekan{" "}
          <b>Sinkronkan Sekarang</b>. Kalau internet mati, transaksi menumpuk dan terkirim sendiri begitu koneksi kembali.
        </p>
      </Panel>
    </SettingsPage>
  );
}
