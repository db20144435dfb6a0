// Filtering done in the page: rows whose text contains the filter (case-insensitive, by substring)
// in any of the given fields. Null rows (an empty list from the back end) count as empty.
export function filterRows<R>(
  rows: R[] | null | undefined,
  filter: string,
  fields: (row: R) => (string | number | boolean | null | undefined)[],
): R[] {
  const list = rows ?? [];
  const q = filter.trim().toLowerCase();
  if (!q) return list;
  return list.filter((r) => fields(r).some((v) => v !== null && v !== undefined && String(v).toLowerCase().includes(q)));
}
