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
  // Whether the list's first answer has arrived: until it has, the table shows no empty text
  // (which would flash for a moment before the rows come). Answered when not given.
  answered?: boolean;
  rowKey: (row: R) => string | number;
  emptyText: string;
  onEdit?: (row: R) => void;
  onRemove?: (row: R) => void;
  removeTitle?: "Hapus" | "Nonaktifkan";
  extraTools?: ComponentChildren;
  // Shown between the banner and the table (a summary strip).
  strip?: ComponentChildren;
  // The toolbar's icon before the filter field (a magnifier unless given).
  searchIcon?: IconType;
  // Rows shown in groups, each under a sticky heading (the heading and the group's row count);
  // `rows` is then the list the count is taken from.
  groups?: { key: string | number; heading: string; rows: R[] }[];
  rowClass?: (row: R) => string;
  // Buttons before "Edit" on a row.
  rowActions?: (row: R) => ComponentChildren;
  // Whether a row offers the removal button (every row when not given).
  canRemove?: (row: R) => boolean;
}

// The list screen every master-data and history screen builds on: toolbar, message banner and a
// table with a sticky head, an empty state and square row actions.
export function ListScreen<R>(p: ListScreenProps<R>) {
  const rows = p.rows ?? [];
  const Icon = p.icon;
  const SearchIcon = p.searchIcon ?? Search;
  const hasActions = !!(p.onEdit || p.onRemove || p.rowActions);
  const span = p.columns.length + (hasActions ? 1 : 0);
  const row = (r: R) => (
    <tr key={p.rowKey(r)} class={p.rowClass?.(r) ?? ""}>
      {p.columns.map((c) => (
        <td class={columnClass(c)}>{c.cell(r)}</td>
      ))}
      {hasActions ? (
        <td class="actions">
          {p.rowActions?.(r)}
          {p.onEdit ? (
            <button class="btn icon" title="Edit" aria-label="Edit" onClick={() => p.onEdit!(r)}>
              <Pencil size={14} />
            </button>
          ) : null}
          {p.onRemove && (p.canRemove?.(r) ?? true) ? (
            <button class="btn icon danger-ghost" title={p.removeTitle ?? "Hapus"} aria-label={p.removeTitle ?? "Hapus"} onClick={() => p.onRemove!(r)}>
              <Trash2 size={14} />
            </button>
          ) : null}
        </td>
      ) : null}
    </tr>
  );
  return (
    <div class="list-screen">
      <div class="toolbar">
        {p.onFilter ? (
          <label class="search">
            <SearchIcon size={15} />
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
              p.answered === false ? null : (
                <tr>
                  <td class="empty" colSpan={span}>
                    <Icon size={28} />
                    {p.emptyText}
                  </td>
                </tr>
              )
            ) : p.groups ? (
              p.groups.map((g) => [
                <tr key={`group-${g.key}`} class="group-head">
                  <th colSpan={span}>
                    {g.heading} <span class="num">{g.rows.length}</span>
                  </th>
                </tr>,
                ...g.rows.map(row),
              ])
            ) : (
              rows.map(row)
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}
