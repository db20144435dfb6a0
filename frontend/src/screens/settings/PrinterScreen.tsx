import { Printer } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { api, errorText } from "../../api";
import type { Msg } from "../../components/Banner";
import { Field, Panel, SaveBar, SettingsPage } from "../../components/SettingsPage";
import { useLoad } from "../../components/useLoad";
import { connectionText, readConnection, type ConnectionKind, type QueueKind } from "./rules";
import { ScannerPanel } from "./ScannerPanel";

// The printer settings: each key with the value shown while it is empty. `printer_sambungan` says
// where the printer is, `printer_laci` opens the cash drawer for cash sales, `printer_otomatis`
// prints the receipt after every payment (on unless "0").
const DEFAULTS = {
  printer: "EPSON TM-T82",
  printer_lebar: "80",
  printer_autocut: "1",
  printer_sambungan: "",
  printer_laci: "0",
  printer_otomatis: "1",
};
type Form = typeof DEFAULTS;
type Key = keyof Form;
// Written one after the other, in this order: a failure leaves the earlier ones stored.
const SAVE_ORDER: Key[] = ["printer", "printer_lebar", "printer_autocut", "printer_sambungan", "printer_laci", "printer_otomatis"];

// The system's print queue: CUPS on Linux, the printers installed in Windows on Windows.
const QUEUE_LABEL: Record<QueueKind, string> = { cups: "Antrean CUPS", windows: "Printer Windows" };
const NO_QUEUE: Record<QueueKind, string> = { cups: "Tidak ada antrean CUPS", windows: "Tidak ada printer Windows" };
const isQueue = (k: ConnectionKind): k is QueueKind => k === "cups" || k === "windows";

// The kinds offered on this system; a stored queue of the other system stays shown as it is.
function kinds(system: QueueKind, stored: ConnectionKind): { kind: ConnectionKind; label: string; placeholder: string }[] {
  const queues = [system, ...(isQueue(stored) && stored !== system ? [stored] : [])];
  return [
    { kind: "", label: "Belum diatur", placeholder: "" },
    ...queues.map((q) => ({ kind: q, label: QUEUE_LABEL[q], placeholder: "" })),
    { kind: "berkas", label: "Berkas perangkat", placeholder: system === "windows" ? "COM3" : "/dev/usb/lp0" },
    { kind: "jaringan", label: "Printer jaringan", placeholder: "192.168.1.50:9100" },
  ];
}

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
  const queues = useLoad(() => api.DaftarPrinterCups(), []);
  const queueKind = useLoad(() => api.JenisAntreanPrinter(), []);
  const [form, setForm] = useState<Form | null>(null);
  const [msg, setMsg] = useState<Msg | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (loaded.data) setForm(loaded.data);
  }, [loaded.data]);

  const store = async (f: Form) => {
    for (const k of SAVE_ORDER) await api.SetSetting(k, f[k]);
  };

  const run = async (action: (f: Form) => Promise<string>) => {
    if (!form) return;
    setBusy(true);
    try {
      setMsg({ ok: true, text: await action(form) });
    } catch (e) {
      setMsg({ ok: false, text: errorText(e) });
    } finally {
      setBusy(false);
    }
  };
  const save = () =>
    run(async (f) => {
      await store(f);
      return "Pengaturan printer disimpan.";
    });
  // The test page goes to the printer as the form shows it, so the form is stored first.
  const printTest = () =>
    run(async (f) => {
      await store(f);
      return api.CetakTes();
    });

  const set = (k: Key, v: string) => form && setForm({ ...form, [k]: v });
  // A "1"/"0" setting as a check box; the automatic print counts as on unless it is "0".
  const check = (k: Key, label: string) => (
    <label class="settings-check">
      <input
        type="checkbox"
        name={k}
        checked={k === "printer_otomatis" ? form?.[k] !== "0" : form?.[k] === "1"}
        onChange={(e) => set(k, e.currentTarget.checked ? "1" : "0")}
      />
      {label}
    </label>
  );
  const conn = readConnection(form?.printer_sambungan ?? "");
  const setConn = (kind: ConnectionKind, value: string) => set("printer_sambungan", connectionText({ kind, value }));
  // A kind chosen before its value is typed is kept on screen while the stored text is still empty.
  const [kind, setKind] = useState<ConnectionKind>("");
  useEffect(() => {
    if (conn.kind !== "") setKind(conn.kind);
  }, [conn.kind]);
  const shownKind = conn.kind || kind;
  const queueNames = queues.data ?? [];
  const system: QueueKind = queueKind.data === "windows" ? "windows" : "cups";
  const offered = kinds(system, shownKind);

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
            {check("printer_autocut", "Auto-cut setelah cetak")}
            <Field label="Sambungan" full>
              <select
                class="input"
                name="sambungan_jenis"
                value={shownKind}
                onChange={(e) => {
                  const k = e.currentTarget.value as ConnectionKind;
                  setKind(k);
                  setConn(k, k === system ? (queueNames[0] ?? "") : "");
                }}
              >
                {offered.map((k) => (
                  <option key={k.kind} value={k.kind}>
                    {k.label}
                  </option>
                ))}
              </select>
            </Field>
            {isQueue(shownKind) ? (
              <Field label={QUEUE_LABEL[shownKind]} full>
                <select class="input" name="printer_sambungan" value={conn.value} onChange={(e) => setConn(shownKind, e.currentTarget.value)}>
                  {conn.value !== "" && !(shownKind === system && queueNames.includes(conn.value)) ? <option value={conn.value}>{conn.value}</option> : null}
                  {queueNames.length === 0 && conn.value === "" ? <option value="">{NO_QUEUE[shownKind]}</option> : null}
                  {shownKind === system
                    ? queueNames.map((q) => (
                        <option key={q} value={q}>
                          {q}
                        </option>
                      ))
                    : null}
                </select>
              </Field>
            ) : shownKind !== "" ? (
              <Field label={shownKind === "berkas" ? "Berkas Perangkat" : "Alamat (host:port)"} full>
                <input
                  class="input num"
                  name="printer_sambungan"
                  placeholder={offered.find((k) => k.kind === shownKind)?.placeholder}
                  value={conn.value}
                  onInput={(e) => setConn(shownKind, e.currentTarget.value)}
                />
              </Field>
            ) : null}
            {check("printer_laci", "Buka laci kas untuk penjualan tunai")}
            {check("printer_otomatis", "Cetak struk otomatis setelah bayar")}
          </div>
        )}
        <SaveBar disabled={!form || busy} onSave={() => void save()} msg={msg}>
          <button class="btn" disabled={!form || busy || conn.kind === ""} onClick={() => void printTest()}>
            <Printer size={14} /> Cetak Tes
          </button>
        </SaveBar>
      </Panel>
      <ScannerPanel />
    </SettingsPage>
  );
}
