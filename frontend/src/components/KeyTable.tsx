import type { ComponentChildren } from "preact";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import type { IconType } from "../nav";
import { columnClass, type Column } from "./ListScreen";

// The highlighted row after a navigation key, or null for any other key. With no rows there is
// nothing to highlight (-1); otherwise the result stays within the rows.
export function stepIndex(key: string, index: number, count: number): number | null {
  const last = count - 1;
  const at = Math.min(Math.max(index, -1), last);
  switch (key) {
    case "ArrowDown":
      return count > 0 ? Math.min(at + 1, last) : -1;
    case "ArrowUp":
      return count > 0 ? Math.max(at - 1, 0) : -1;
    case "Home":
      return count > 0 ? 0 : -1;
    case "End":
      return last;
    default:
      return null;
  }
}

function isField(t: EventTarget | null): t is HTMLElement {
  return t instanceof HTMLElement && (t.tagName === "INPUT" || t.tagName === "TEXTAREA" || t.tagName === "SELECT" || t.isContentEditable);
}

export interface KeyTableProps<R> {
  columns: Column<R>[];
  rows: R[] | null | undefined;
  rowKey: (row: R, index: number) => string | number;
  // The highlighted row (-1 for none); the owner keeps it and hears every move through onIndex.
  index: number;
  onIndex: (index: number) => void;
  // Enter on the highlighted row (and a click when clickPicks is set).
  onPick?: (row: R, index: number) => void;
  clickPicks?: boolean;
  // The mouse highlights the row under it.
  hover?: boolean;
  // Take ↑/↓/Home/End/Enter from the window (the default); off when the owner handles its keys itself.
  keyboard?: boolean;
  emptyText: ComponentChildren;
  emptyIcon?: IconType;
  rowClass?: (row: R, index: number) => string;
  class?: string;
}

// A table driven from the keyboard: ↑/↓ move the highlighted row, Home/End jump to the first and
// last, Enter picks it; a click highlights a row. The highlighted row is scrolled into view.
//
// Keys come from the window, so the table works while the focus stays in a search or scan field;
// Home and End are left to a text field that has the focus. While a dialog is open, only a table
// inside the topmost dialog takes keys, and a key already handled (default prevented) is left alone.
export function KeyTable<R>(p: KeyTableProps<R>) {
  const rows = p.rows ?? [];
  const table = useRef<HTMLTableElement>(null);
  const props = useRef(p);
  props.current = p;

  // Listening from the moment the table is drawn, so a key pressed right after it appeared counts.
  useLayoutEffect(() => {
    if (p.keyboard === false) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.ctrlKey || e.altKey || e.metaKey) return;
      const dialogs = document.querySelectorAll('[aria-modal="true"]');
      const top = dialogs[dialogs.length - 1];
      if (top && !top.contains(table.current)) return;
      const field = isField(e.target);
      if (field && (e.target.tagName === "SELECT" || e.key === "Home" || e.key === "End")) return;
      const { rows: list, index, onIndex, onPick } = props.current;
      const count = list?.length ?? 0;
      if (e.key === "Enter") {
        const row = list?.[index];
        if (!onPick || row === undefined) return;
        e.preventDefault();
        onPick(row, index);
        return;
      }
      const next = stepIndex(e.key, index, count);
      if (next === null) return;
      e.preventDefault();
      if (next !== index) onIndex(next);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [p.keyboard]);

  // Keep the highlighted row in sight.
  useEffect(() => {
    const row = table.current?.querySelector<HTMLElement>("tbody tr.active");
    row?.scrollIntoView?.({ block: "nearest" });
  }, [p.index, p.rows]);

  const Icon = p.emptyIcon;
  return (
    <table class={`grid keytable ${p.class ?? ""}`} ref={table}>
      <thead>
        <tr>
          {p.columns.map((c) => (
            <th class={columnClass(c)}>{c.head}</th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.length === 0 ? (
          <tr class="empty-row">
            <td class="empty" colSpan={p.columns.length}>
              {Icon ? <Icon size={28} /> : null}
              {p.emptyText}
            </td>
          </tr>
        ) : (
          rows.map((r, i) => (
            <tr
              key={p.rowKey(r, i)}
              class={[i === p.index ? "active" : "", p.rowClass?.(r, i) ?? ""].filter(Boolean).join(" ")}
              aria-selected={i === p.index}
              onClick={() => {
                if (i !== p.index) p.onIndex(i);
                if (p.clickPicks) p.onPick?.(r, i);
              }}
              onMouseEnter={p.hover ? () => i !== p.index && p.onIndex(i) : undefined}
            >
              {p.columns.map((c) => (
                <td class={columnClass(c)}>{c.cell(r)}</td>
              ))}
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}
