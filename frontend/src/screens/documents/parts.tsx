// Small pieces the document screens and dialogs share.
import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import { CalendarDays } from "lucide-preact";
import { errorText } from "../../api";
import { Banner, type Msg } from "../../components/Banner";
import { DateField } from "../../components/DateField";
import type { Column } from "../../components/ListScreen";
import { Modal } from "../../components/Modal";
import { MoneyCell } from "../../components/MoneyCell";
import { Money } from "../../components/Num";
import { datePart, fmtNum } from "../../format";
import { todayText } from "./rules";

// Label/value pairs at the top of a detail dialog.
export function Pairs({ items }: { items: [string, ComponentChildren, ("wide" | "")?][] }) {
  return (
    <dl class="pairs">
      {items.map(([k, v, w]) => (
        <div class={`pair ${w ?? ""}`} key={k}>
          <dt class="label">{k}</dt>
          <dd>{v}</dd>
        </div>
      ))}
    </dl>
  );
}

// The date filter of a document list: "Tanggal", the field, and the buttons that set it.
export function DateFilter({ value, onChange, today = false }: { value: string; onChange: (d: string) => void; today?: boolean }) {
  return (
    <div class="date-filter">
      <CalendarDays size={14} />
      <span class="label">Tanggal</span>
      <DateField label="Tanggal" value={value} onChange={onChange} />
      {today ? (
        <button class="btn" onClick={() => onChange(todayText())}>
          Hari Ini
        </button>
      ) : null}
      <button class="btn" onClick={() => onChange("")}>
        Semua
      </button>
    </div>
  );
}

export interface ItemLine {
  kode?: string;
  nama?: string;
  qty?: number;
  satuan?: string;
}

// The items table of a detail dialog, or its empty text when there are none.
export function ItemsTable<L extends ItemLine>({ items, value, valueHead, qtyText, empty }: {
  items: L[] | null | undefined;
  value: (l: L) => number;
  valueHead: string;
  qtyText?: (l: L) => string;
  empty: string;
}) {
  const list = items ?? [];
  if (list.length === 0) return <div class="muted items-empty">{empty}</div>;
  return (
    <table class="grid items">
      <thead>
        <tr>
          <th>Item</th>
          <th class="right">Qty</th>
          <th class="right">{valueHead}</th>
        </tr>
      </thead>
      <tbody>
        {list.map((l, i) => (
          <tr key={i}>
            <td>
              <div>{l.nama}</div>
              <div class="num muted small">{l.kode}</div>
            </td>
            <td class="right num">{qtyText ? qtyText(l) : fmtNum(l.qty)}</td>
            <td class="right">
              <MoneyCell value={value(l)} />
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export interface PaymentLine {
  id?: number;
  tanggal?: string;
  metode?: string;
  catatan?: string;
  jumlah?: number;
}

// Payments made on a credit document, oldest first.
export function PaymentHistory({ title, rows }: { title: string; rows: PaymentLine[] | null | undefined }) {
  const list = rows ?? [];
  if (list.length === 0) return null;
  return (
    <div class="history">
      <div class="label section-head">{title}</div>
      {list.map((r, i) => (
        <div class="history-row" key={r.id ?? i}>
          <span class="num">{datePart(r.tanggal)}</span>
          <span>
            {r.metode}
            {r.catatan ? ` · ${r.catatan}` : ""}
          </span>
          <Money value={r.jumlah} class="right" />
        </div>
      ))}
    </div>
  );
}

// What is still owed on a credit document: red and bold while something is, muted once paid off.
export function SisaCell({ sisa }: { sisa: number }) {
  return sisa > 0 ? <MoneyCell value={sisa} tone="red" bold /> : <Money value={sisa} class="money-cell muted" />;
}

// The screen's banner message. A message from an action taken inside a dialog is shown in that
// dialog too, since the banner itself lies behind the dialog's backdrop.
export function useBanner() {
  const [msg, setMsg] = useState<Msg | null>(null);
  const [inDialog, setInDialog] = useState(false);
  return {
    msg,
    dialogMsg: inDialog ? msg : null,
    say: (m: Msg, dialog = false) => {
      setMsg(m);
      setInDialog(dialog);
    },
    // A dialog opened afresh starts without the message of an earlier one.
    freshDialog: () => setInDialog(false),
  };
}

// The dialog that creates one of a screen's documents: whether it is open, how it opens, and what
// it reports back (the new number in the banner and a fresh list; a refusal kept in the dialog).
export function useCreate(banner: ReturnType<typeof useBanner>, doneText: string, reload: () => void) {
  const [open, setOpen] = useState(false);
  const hooks: CreateHooks = {
    msg: banner.dialogMsg,
    onClose: () => setOpen(false),
    onCreated: (no) => {
      banner.say({ ok: true, text: `${doneText}: ${no}` });
      setOpen(false);
      reload();
    },
    onFailed: (text) => banner.say({ ok: false, text }, true),
  };
  return {
    open,
    start: () => {
      banner.freshDialog();
      setOpen(true);
    },
    hooks,
  };
}

// A right-aligned column with one button per row ("Detail", "Buka").
export function buttonColumn<R>(head: string, label: string, act: (row: R) => unknown): Column<R> {
  return {
    head,
    align: "right",
    cell: (r) => (
      <button class="btn" onClick={() => void act(r)}>
        {label}
      </button>
    ),
  };
}

// What a screen hands the dialog that creates one of its documents.
export interface CreateHooks {
  msg: Msg | null;
  onCreated: (no: string) => void;
  onFailed: (text: string) => void;
  onClose: () => void;
}

// A dialog that creates a document: its fields, "Batal", and the button that sends it. The number
// the program answers goes to onCreated; a refusal's text to onFailed, and the dialog stays.
export function CreateDialog({ title, size, msg, submitLabel, canSubmit, submit, onCreated, onFailed, onClose, children }: CreateHooks & {
  title: string;
  size?: "narrow" | "normal" | "wide";
  submitLabel: string;
  canSubmit: boolean;
  submit: () => Promise<string>;
  children: ComponentChildren;
}) {
  const [busy, setBusy] = useState(false);
  const save = async () => {
    setBusy(true);
    try {
      onCreated(await submit());
    } catch (e) {
      onFailed(errorText(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Modal
      title={title}
      size={size}
      onClose={onClose}
      footer={
        <>
          <button class="btn" onClick={onClose}>
            Batal
          </button>
          <button class="btn primary" disabled={busy || !canSubmit} onClick={() => void save()}>
            {submitLabel}
          </button>
        </>
      }
    >
      <Banner msg={msg} />
      {children}
    </Modal>
  );
}
