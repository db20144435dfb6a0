import { Barcode, Check } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { errorText } from "../../api";
import { Banner, type Msg } from "../../components/Banner";
import { Field, Panel } from "../../components/SettingsPage";
import { useLoad } from "../../components/useLoad";
import { SCAN_ENDS, type ScannerSetup, type ScanEnd } from "../cashier/scanner";
import { loadScannerSetup, saveScannerSetup, SCAN_END_LABELS } from "../cashier/tillSettings";

// The barcode scanner as the cashier screen reads it: the characters it sends before each code
// and the key it ends a code with. Its button is "Terapkan", so that the printer panel above keeps
// the screen's one "Simpan".
export function ScannerPanel() {
  const loaded = useLoad(loadScannerSetup, []);
  const [form, setForm] = useState<ScannerSetup | null>(null);
  const [msg, setMsg] = useState<Msg | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (loaded.data) setForm(loaded.data);
  }, [loaded.data]);

  const save = async () => {
    if (!form) return;
    setBusy(true);
    try {
      await saveScannerSetup(form);
      setMsg({ ok: true, text: "Pengaturan scanner disimpan." });
    } catch (e) {
      setMsg({ ok: false, text: errorText(e) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <Panel title="Scanner Barcode" icon={Barcode}>
      {form && (
        <div class="settings-form">
          <Field label="Awalan (prefix)" full>
            <input
              class="input num"
              name="scanner_awalan"
              placeholder="kosong: tanpa awalan"
              value={form.prefix}
              onInput={(e) => setForm({ ...form, prefix: e.currentTarget.value })}
            />
          </Field>
          <Field label="Akhiran" full>
            <select class="input" name="scanner_akhiran" value={form.end} onChange={(e) => setForm({ ...form, end: e.currentTarget.value as ScanEnd })}>
              {SCAN_ENDS.map((end) => (
                <option key={end} value={end}>
                  {SCAN_END_LABELS[end]}
                </option>
              ))}
            </select>
          </Field>
          <p class="muted settings-note">
            Kasir mengenali scan dari kecepatannya, di mana pun kursor berada: scan tidak pernah masuk ke kolom uang, jumlah, atau diskon. Awalan dibuang
            dari kode. Enter dan Tab selalu mengakhiri scan; dengan CR + LF baris baru sesudahnya ikut dibuang, tanpa akhiran scan selesai saat scanner
            berhenti mengetik.
          </p>
        </div>
      )}
      <div class="settings-actions">
        <button class="btn primary" disabled={!form || busy} onClick={() => void save()}>
          <Check size={14} /> Terapkan
        </button>
      </div>
      <Banner msg={msg} />
    </Panel>
  );
}
