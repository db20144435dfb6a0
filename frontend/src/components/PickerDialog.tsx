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
  onClose: () => void;
  size?: "narrow" | "normal" | "wide";
}

// A modal search: a text field that keeps the focus, and a keyboard table of what the search
// answers. ↑/↓ and the mouse highlight a row, Enter or a click picks it, Escape closes. A new answer
// highlights its first row; a failed search shows the program's text above the table.
export function PickerDialog<R>(p: PickerDialogProps<R>) {
  const [text, setText] = useState(p.initialText ?? "");
  const [index, setIndex] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const search = useRef(p.search);
  search.current = p.search;

  const found = useLoad(() => search.current(text), [text], { debounceMs: p.debounceMs });
  const rows = found.data ?? [];

  useFocusOnOpen(field);

  // A new answer highlights its first row; when nothing holds the focus, the field takes it back.
  useEffect(() => {
    setIndex(0);
    if (document.activeElement === document.body || document.activeElement === null) field.current?.focus();
  }, [found.data]);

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
            onInput={(e) => setText(e.currentTarget.value)}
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
