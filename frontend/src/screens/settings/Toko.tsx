import { ImagePlus, Store, Trash2 } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { api, errorText, LOGO_MAKS_KB, runtimeMode } from "../../api";
import { Banner, type Msg } from "../../components/Banner";
import { Field, Panel, SaveBar, SettingsPage } from "../../components/SettingsPage";
import { useLoad } from "../../components/useLoad";
import { readRate, shopSavedText } from "./rules";

// The text settings, in the order of the form.
const TEXT_KEYS = ["nama_toko", "alamat", "telepon", "npwp", "ppn_rate", "jatuh_tempo_hari"] as const;
type TextKey = (typeof TEXT_KEYS)[number];
type Form = Record<TextKey, string>;

const CAPTIONS: Record<TextKey, string> = {
  nama_toko: "Nama Toko",
  alamat: "Alamat",
  telepon: "Telepon",
  npwp: "NPWP",
  ppn_rate: "Tarif PPN (desimal)",
  jatuh_tempo_hari: "Jatuh Tempo Kredit (hari)",
};
const PLACEHOLDERS: Partial<Record<TextKey, string>> = { ppn_rate: "0.11", jatuh_tempo_hari: "30" };

async function loadShop(): Promise<{ form: Form; logo: string }> {
  const get = (k: string) => api.GetSetting(k);
  const [nama, alamat, telepon, npwp, rate, logo, tempo] = await Promise.all([
    get("nama_toko"),
    get("alamat"),
    get("telepon"),
    get("npwp"),
    get("ppn_rate"),
    get("logo_toko"),
    get("jatuh_tempo_hari"),
  ]);
  return {
    form: { nama_toko: nama || "KELANTRA", alamat, telepon, npwp, ppn_rate: rate || "0.11", jatuh_tempo_hari: tempo },
    logo,
  };
}

// The picture's bytes as Base64 (the data address without its head).
function fileBase64(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve((reader.result as string).replace(/^data:[^,]*,/, ""));
    reader.onerror = () => reject(new Error(`gagal membaca file: ${file.name}`));
    reader.readAsDataURL(file);
  });
}

export function Toko() {
  const loaded = useLoad(loadShop, []);
  const [form, setForm] = useState<Form | null>(null);
  const [logo, setLogo] = useState("");
  const [msg, setMsg] = useState<Msg | null>(null);
  const [logoMsg, setLogoMsg] = useState<Msg | null>(null);
  const [busy, setBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!loaded.data) return;
    setForm(loaded.data.form);
    setLogo(loaded.data.logo);
  }, [loaded.data]);

  const save = async () => {
    if (!form) return;
    const typed = form.ppn_rate;
    const reading = typed.trim() === "" ? null : readRate(typed);
    if (reading?.kind === "refused") {
      setMsg({ ok: false, text: reading.text });
      return;
    }
    setBusy(true);
    try {
      await Promise.all(TEXT_KEYS.map((k) => api.SetSetting(k, form[k])));
      if (reading) await api.SetPPNRate(reading.rate);
      setMsg({ ok: true, text: shopSavedText(reading, typed) });
    } catch (e) {
      setMsg({ ok: false, text: errorText(e) });
    } finally {
      setBusy(false);
    }
  };

  const logoAction = async (action: () => Promise<string>, done: string) => {
    try {
      setLogo(await action());
      setLogoMsg({ ok: true, text: done });
    } catch (e) {
      setLogoMsg({ ok: false, text: errorText(e) });
    }
  };

  const pick = () => {
    if (runtimeMode() === "desktop") void logoAction(() => api.PilihLogo(), "Logo toko dipasang.");
    else fileInput.current?.click();
  };

  const upload = (input: HTMLInputElement) => {
    const file = input.files?.[0];
    input.value = "";
    if (file) void logoAction(async () => api.UnggahLogo(file.name, await fileBase64(file)), "Logo toko dipasang.");
  };

  const remove = () =>
    void logoAction(async () => {
      await api.HapusLogo();
      return "";
    }, "Logo toko dihapus.");

  return (
    <SettingsPage icon={Store} title="Toko & Shift">
      <Panel title="Identitas Toko">
        {form && (
          <div class="settings-form">
            {TEXT_KEYS.map((k) => (
              <Field key={k} label={CAPTIONS[k]} full>
                <input
                  class={`input ${k in PLACEHOLDERS ? "num" : ""}`}
                  name={k}
                  value={form[k]}
                  placeholder={PLACEHOLDERS[k]}
                  onInput={(e) => setForm({ ...form, [k]: e.currentTarget.value })}
                />
              </Field>
            ))}
          </div>
        )}
        <SaveBar disabled={!form || busy} onSave={() => void save()} msg={msg} />
      </Panel>
      <Panel title={`Logo Toko (PNG/JPG, maks ${LOGO_MAKS_KB} KB)`}>
        <div class="logo-row">
          {logo ? (
            <img class="logo-preview" src={logo} alt="Logo toko" data-testid="logo-preview" />
          ) : (
            <div class="logo-empty label" data-testid="logo-empty">
              Kosong
            </div>
          )}
          <div class="logo-side">
            <div class="settings-actions">
              <button class="btn" disabled={!form} onClick={pick}>
                <ImagePlus size={14} /> Pilih Logo
              </button>
              {logo && (
                <button class="btn danger-ghost" onClick={remove}>
                  <Trash2 size={14} /> Hapus
                </button>
              )}
            </div>
            <p class="muted">Logo tampil di Menu Utama dan di kasir sebelah total akhir.</p>
          </div>
        </div>
        <input
          ref={fileInput}
          type="file"
          accept="image/png,image/jpeg,.png,.jpg,.jpeg"
          hidden
          data-testid="logo-file"
          onChange={(e) => upload(e.currentTarget)}
        />
        <Banner msg={logoMsg} />
      </Panel>
    </SettingsPage>
  );
}
