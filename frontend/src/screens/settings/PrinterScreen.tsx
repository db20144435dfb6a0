import { Printer } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { api, errorText } from "../../api";
import type { Msg } from "../../components/Banner";
import { Field, Panel, SaveBar, SettingsPage } from "../../components/SettingsPage";
import { useLoad } from "../../components/useLoad";

// The printer settings: each key with the value shown while it is empty.
const DEFAULTS = { printer: "EPSON TM-T82", printer_lebar: "80", printer_autocut: "1" };
type Form = typeof DEFAULTS;
type Key = keyof Form;
// Written one after the other, in this order: a failure leaves the earlier ones stored.
const SAVE_ORDER: Key[] = ["printer", "printer_lebar", "printer_autocut"];

async function loadPrinter(): Promise<Form> {
  const values = await Promise.all(SAVE_ORDER.map((k) => api.GetSetting(k)));
  const form = { ...DEFAULTS };
  SAVE_ORDER.forEach((k, i) => {
    if (values[i]) form[k] = values[i];
  });
  return form;
}

export function PrinterScreen() {
  const loaded = useLoad(loadPrinter, []);
  const [form, setForm] = useState<Form | null>(null);
  const [msg, setMsg] = useState<Msg | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (loaded.data) setForm(loaded.data);
  }, [loaded.data]);

  const save = async () => {
    if (!form) return;
    setBusy(true);
    try {
      for (const k of SAVE_ORDER) await api.SetSetting(k, form[k]);
      setMsg({ ok: true, text: "Pengaturan printer disimpan." });
    } catch (e) {
      setMsg({ ok: false, text: errorText(e) });
    } finally {
      setBusy(false);
    }
  };

  const set = (k: Key, v: string) => form && setForm({ ...form, [k]: v });

  return (
    <SettingsPage icon={Printer} title="Printer">
      <Panel title="Printer Struk">
        {form && (
          <div class="settings-form">
            <Field label="Nama Printer" full>
              <input class="input" name="printer" value={form.printer} onInput={(e) => set("printer", e.currentTarget.value)} />
            </Field>
            <Field label="Lebar Kertas" full>
              <select class="input" name="printer_lebar" value={form.printer_lebar} onChange={(e) => set("printer_lebar", e.currentTarget.value)}>
                <option value="58">58mm</option>
                <option value="80">80mm</option>
              </select>
            </Field>
            <label class="settings-check">
              <input
                type="checkbox"
                name="printer_autocut"
                checked={form.printer_autocut === "1"}
                onChange={(e) => set("printer_autocut", e.currentTarget.checked ? "1" : "0")}
              />
              Auto-cut setelah cetak
            </label>
          </div>
        )}
        <SaveBar disabled={!form || busy} onSave={() => void save()} msg={msg} />
      </Panel>
    </SettingsPage>
  );
}
