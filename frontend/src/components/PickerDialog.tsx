import { Search } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { useFocusOnOpen } from "./focus";
import { KeyHints } from "./KeyHints";
import { KeyTable } from "./KeyTable";
import type { Column } from "./ListScreen";
import { Modal } from "./Modal";
import { useLoad } from "./useLoad";

export interface PickerDialogProps<R> {
  title: string;
  subtitle?: string;
  placeholder: string;
  initialText?: string;
  // Answers the rows for a text (an empty list may come as null). Called on opening and on every
  // change of the text (after debounceMs, when given); answers for an older text are discarded.
  search: (text: string) => Promise<R[] | null>;
  debounceMs?: number;
  columns: Column<R>[];
  rowKey: (row: R) => string | number;
  emptyText: string;
  // The word after the count in the footer: "12 produk".
  noun: string;
  // What Enter does, in the footer's hint ("Pilih" unless given).
  pickLabel?: string;
  // The row picked by Enter or a click; the owner closes the dialog.
  onPick: (row: R) => void;
  // A text entered whole from outside (a scanned code): the field takes it in place of what it
  // held, and the row its answer has for it is picked (the row `exact` accepts, else the first).
  // A new `seq` is a new entry, also of the same text.
  entry?: { text: string; seq: number };
  exact?: (row: R, text: string) => boolean;
  onClose: () => void;
  size?: "narrow" | "normal" | "wide";
}

// A modal search: a text field that keeps the focus, and a keyboard table of what the search
// answers. ↑/↓ and the mouse highlight a row, Enter or a click picks it, Escape closes. A new answer
// highlights its first row; a failed search shows the program's text above the table. Enter picks
// from the answer for the text as it stands: pressed before that answer is in, it picks when it
// comes.
export function PickerDialog<R>(p: PickerDialogProps<R>) {
  const [text, setText] = useState(p.initialText ?? "");
  const [index, setIndex] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const props = useRef(p);
  props.current = p;
  // The text whose answer is to be picked from once it is in; `whole` for an entry from outside.
  const waiting = useRef<{ text: string; whole: boolean } | null>(null);

  // The text of the newest search: the rows shown answer it once it is no longer loading.
  const asked = useRef<string | null>(null);
  const found = useLoad(
    () => {
      asked.current = text;
      return props.current.search(text);
    },
    [text],
    { debounceMs: p.debounceMs },
  );
  const rows = found.data ?? [];
  const answerFor = (t: string) => asked.current === t && !found.loading && found.error === null && found.data !== undefined;
  const answered = answerFor(text);

  useFocusOnOpen(field);

  const pickWaiting = () => {
    const w = waiting.current;
    if (!w || !answerFor(w.text)) return;
    waiting.current = null;
    const { exact, onPick } = props.current;
    const row = w.whole && exact ? rows.find((r) => exact(r, w.text)) : rows[0];
    if (row !== undefined) onPick(row);
  };

  // A new answer highlights its first row; when nothing holds the focus, the field takes it back.
  useEffect(() => {
    setIndex(0);
    if (document.activeElement === document.body || document.activeElement === null) field.current?.focus();
    pickWaiting();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [found.data]);

  const entrySeq = p.entry?.seq;
  useEffect(() => {
    const entry = props.current.entry;
    if (!entry) return;
    waiting.current = { text: entry.text, whole: true };
    setText(entry.text);
    if (answered && text === entry.text) pickWaiting();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [entrySeq]);

  return (
    <Modal
      title={p.title}
      subtitle={p.subtitle}
      size={p.size ?? "wide"}
      onClose={p.onClose}
      footer={
        <KeyHints
          hints={[
            { k: "↑↓", label: "Pilih" },
            { k: "Enter", label: p.pickLabel ?? "Pilih", tone: "amber" },
            { k: "Esc", label: "Tutup" },
          ]}
        >
          <span class="count">
            <span class="num">{rows.length}</span> {p.noun}
          </span>
        </KeyHints>
      }
    >
      <div class="picker">
        <label class="picker-field">
          <Search size={15} />
          <input
            ref={field}
            class="input"
            placeholder={p.placeholder}
            value={text}
            onInput={(e) => {
              const t = e.currentTarget.value;
              if (waiting.current && waiting.current.text !== t) waiting.current = null;
              setText(t);
            }}
            onKeyDown={(e) => {
              // Enter before the answer for this text is in: picked when it comes (the table's
              // own Enter would pick from an older text's answer).
              if (e.key !== "Enter" || answered) return;
              e.preventDefault();
              waiting.current = { text, whole: false };
            }}
            onBlur={(e) => {
              // The focus stays in the field, unless it went to a button.
              if (e.relatedTarget instanceof HTMLButtonElement) return;
              requestAnimationFrame(() => field.current?.focus());
            }}
          />
        </label>
        {found.error !== null ? (
          <div class="picker-error" role="alert">
            {found.error}
          </div>
        ) : null}
        <div class="table-wrap">
          <KeyTable
            columns={p.columns}
            rows={rows}
            rowKey={(r) => p.rowKey(r)}
            index={index}
            onIndex={setIndex}
            onPick={(r) => p.onPick(r)}
            clickPicks
            hover
            emptyText={p.emptyText}
          />
        </div>
      </div>
    </Modal>
  );
}
