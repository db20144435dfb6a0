import type { ComponentChildren } from "preact";
import { Pencil, Plus, RefreshCw, Search, Trash2 } from "lucide-preact";
import type { IconType } from "../nav";
import { Banner, type Msg } from "./Banner";
export { filterRows } from "../list";

export interface Column<R> {
  head: string;
  cell: (row: R) => ComponentChildren;
  align?: "left" | "right";
  // Extra class of the column's head and cells (a column that hides on narrow windows).
  class?: string;
}

// The class of a column's head and cells.
export function columnClass<R>(c: Column<R>): string {
  return [c.align === "right" ? "right" : "", c.class ?? ""].filter(Boolean).join(" ");
}

export interface ListScreenProps<R> {
  icon: IconType;
  // The free-text filter; a screen without one shows `lead` (its title) in its place.
  placeholder?: string;
  filter?: string;
  onFilter?: (text: string) => void;
  lead?: ComponentChildren;
  noun?: string;
  loading: boolean;
  onRefresh: () => void;
  newLabel?: string;
  onNew?: () => void;
  msg?: Msg | null;
  columns: Column<R>[];
  rows: R[] | null | undefined;
  rowKey: (row: R) => string | number;
  emptyText: string;
  onEdit?: (row: R) => void;
  onRemove?: (row: R) => void;
  removeTitle?: "Hapus" | "Nonaktifkan";
  extraTools?: ComponentChildren;
  // Shown between the banner and the table (a summary strip).
  strip?: ComponentChildren;
}

// The list screen every master-data and history screen builds on: toolbar, message banner and a
// table with a sticky head, an empty state and square row actions.
export function ListScreen<R>(p: ListScreenProps<R>) {
  const rows = p.rows ?? [];
  const Icon = p.icon;
  const hasActions = !!(p.onEdit || p.onRemove);
  return (
    <div class="list-screen">
      <div class="toolbar">
        {p.onFilter ? (
          <label class="search">
            <Search size={15} />
            <input class="input" placeholder={p.placeholder} value={p.filter} onInput={(e) => p.onFilter!((e.target as HTMLInputElement).value)} />
          </label>
        ) : (
          p.lead
        )}
        {p.extraTools}
        {p.noun !== undefined ? (
          <span class="count">
            <span class="num">{rows.length}</span> {p.noun}
          </span>
        ) : (
          <span class="count" />
        )}
        <button class="btn icon" title="Muat ulang" aria-label="Muat ulang" onClick={p.onRefresh}>
          <RefreshCw size={14} class={p.loading ? "spin" : ""} />
        </button>
        {p.onNew ? (
          <button class="btn primary" onClick={p.onNew}>
            <Plus size={14} /> {p.newLabel ?? "Tambah"}
          </button>
        ) : null}
      </div>
      <Banner msg={p.msg} />
      {p.strip}
      <div class="table-wrap">
        <table class="grid">
          <thead>
            <tr>
              {p.columns.map((c) => (
                <th class={columnClass(c)}>{c.head}</th>
              ))}
              {hasActions ? <th /> : null}
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 ? (
              <tr>
                <td class="empty" colSpan={p.columns.length + (hasActions ? 1 : 0)}>
                  <Icon size={28} />
                  {p.emptyText}
                </td>
              </tr>
            ) : (
              rows.map((r) => (
                <tr key={p.rowKey(r)}>
                  {p.columns.map((c) => (
                    <td class={columnClass(c)}>{c.cell(r)}</td>
                  ))}
                  {hasActions ? (
                    <td class="actions">
                      {p.onEdit ? (
                        <button class="btn icon" title="Edit" aria-label="Edit" onClick={() => p.onEdit!(r)}>
                          <Pencil size={14} />
                        </button>
                      ) : null}
                      {p.onRemove ? (
                        <button class="btn icon danger-ghost" title={p.removeTitle ?? "Hapus"} aria-label={p.removeTitle ?? "Hapus"} onClick={() => p.onRemove!(r)}>
                          <Trash2 size={14} />
                        </button>
                      ) : null}
                    </td>
                  ) : null}
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}
