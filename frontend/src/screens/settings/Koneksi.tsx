import { Database, Plug, RotateCw, Save } from "lucide-preact";
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { api, errorText, type DBInfo } from "../../api";
import { Banner, type Msg } from "../../components/Banner";
import { Field, Panel, SettingsPage } from "../../components/SettingsPage";
import { useFrame } from "../../frame";
import { configFilePath, connectionHint, portDigits, portOf, shown } from "./rules";

interface Form {
  host: string;
  port: string;
  user: string;
  password: string;
  database: string;
  clearPassword: boolean;
}

const EMPTY: Form = { host: "", port: "", user: "", password: "", database: "", clearPassword: false };

// The form as the loaded connection has it; the password field always starts empty.
function formFrom(info: DBInfo): Form {
  return { host: info.host, port: String(portOf(String(info.port))), user: info.user, password: "", database: info.database, clearPassword: false };
}

export function Koneksi() {
  const frame = useFrame();
  const [form, setForm] = useState<Form>(EMPTY);
  const [info, setInfo] = useState<DBInfo | null>(null);
  const [path, setPath] = useState("");
  const [msg, setMsg] = useState<Msg | null>(null);
  const [busy, setBusy] = useState(false);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  // Runs one action with the three buttons blocked; a screen that was left takes no answer.
  const run = useCallback(async (action: () => Promise<void>) => {
    setBusy(true);
    try {
      await action();
    } catch (e) {
      if (alive.current) setMsg({ ok: false, text: errorText(e) });
    } finally {
      if (alive.current) setBusy(false);
    }
  }, []);

  const load = useCallback(async () => {
    const [cfg, db] = await Promise.all([api.GetConfig(), api.GetDBInfo()]);
    if (!alive.current) return;
    setInfo(db);
    setPath(configFilePath(cfg));
    setForm(formFrom(db));
  }, []);

  useEffect(() => {
    void run(load);
  }, [run, load]);

  const args = () => [form.host, portOf(form.port), form.user, form.password, form.database, form.clearPassword] as const;

  const test = () =>
    run(async () => {
      const version = await api.TestDBConfig(...args());
      if (alive.current) setMsg({ ok: true, text: "Koneksi berhasil ke MySQL " + version });
    });

  const save = () =>
    run(async () => {
      await api.SaveDBConfig(...args());
      if (!alive.current) return;
      setMsg({ ok: true, text: "Konfigurasi disimpan dan koneksi baru sudah aktif." });
      await load();
      await frame.retryDatabase();
    });

  const reload = () =>
    run(async () => {
      await load();
      if (alive.current) setMsg(null);
    });

  const set = <K extends keyof Form>(k: K, v: Form[K]) => setForm((f) => ({ ...f, [k]: v }));
  const hint = connectionHint(info?.serverVer);

  return (
    <SettingsPage icon={Database} title="Koneksi Database" wide>
      <div class="settings-two">
        <Panel title="Pengaturan Koneksi MySQL" hint="config.json">
          <div class="settings-form grid">
            <Field label="Host">
              <input class="input" name="host" placeholder="127.0.0.1" value={form.host} onInput={(e) => set("host", e.currentTarget.value)} />
            </Field>
            <Field label="Port">
              <input
                class="input num"
                name="port"
                inputMode="numeric"
                placeholder="3306"
                value={form.port}
                onInput={(e) => {
                  const digits = portDigits(e.currentTarget.value);
                  e.currentTarget.value = digits;
                  set("port", digits);
                }}
              />
            </Field>
            <Field label="User">
              <input class="input" name="user" placeholder="root" value={form.user} onInput={(e) => set("user", e.currentTarget.value)} />
            </Field>
            <div class="settings-field">
              <Field label="Password baru (kosong = pertahankan yang tersimpan)">
                <input
                  class="input"
                  type="password"
                  name="password"
                  autocomplete="new-password"
                  placeholder="Biarkan kosong jika tidak diubah"
                  value={form.password}
                  onInput={(e) => set("password", e.currentTarget.value)}
                />
              </Field>
              <label class="settings-check">
                <input type="checkbox" name="clearPassword" checked={form.clearPassword} onChange={(e) => set("clearPassword", e.currentTarget.checked)} />
                Kosongkan password tersimpan (mis. server lokal tanpa password)
              </label>
            </div>
            <Field label="Database" full>
              <input class="input" name="database" placeholder="kelantra_db" value={form.database} onInput={(e) => set("database", e.currentTarget.value)} />
            </Field>
          </div>
          <div class="settings-actions">
            <button class="btn" disabled={busy} onClick={() => void test()}>
              <Plug size={14} /> Uji Koneksi
            </button>
            <button class="btn primary" disabled={busy} onClick={() => void save()}>
              <Save size={14} /> Simpan
            </button>
            <button class="btn" disabled={busy} onClick={() => void reload()}>
              <RotateCw size={14} class={busy ? "spin" : ""} /> Muat Ulang
            </button>
          </div>
          <Banner msg={msg} />
        </Panel>
        <Panel title="Status Koneksi" hint={hint} tone={hint === "terputus" ? "danger" : undefined} testId="conn-status">
          <dl class="conn-box num">
            <dt>Server</dt>
            <dd>{shown(info?.serverVer)}</dd>
            <dt>Database</dt>
            <dd>{shown(info?.database)}</dd>
            <dt>Host : Port</dt>
            <dd>{info ? `${info.host}:${info.port}` : "—"}</dd>
            <dt>User</dt>
            <dd>{shown(info?.user)}</dd>
            <dt>Password</dt>
            <dd>{shown(info?.password)}</dd>
            <dt>Max koneksi</dt>
            <dd>{shown(info?.maxOpenConn)}</dd>
          </dl>
          <dl class="conn-box num settings-rule">
            <dt>File Config</dt>
            <dd>{shown(path)}</dd>
          </dl>
        </Panel>
      </div>
    </SettingsPage>
  );
}
