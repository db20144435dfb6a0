// Keys of a type-ahead list under a text field: ↑/↓ move the highlight (above the first row is
// "nothing highlighted"), Enter picks the highlighted row, or, with nothing highlighted, asks for
// an exact match of what was typed.
export type PickerAction = { kind: "move"; hi: number } | { kind: "pick"; index: number } | { kind: "exact" } | { kind: "none" };

export function pickerKey(key: string, hi: number, count: number): PickerAction {
  switch (key) {
    case "ArrowDown":
      return count > 0 ? { kind: "move", hi: Math.min(count - 1, hi + 1) } : { kind: "none" };
    case "ArrowUp":
      return count > 0 ? { kind: "move", hi: Math.max(-1, hi - 1) } : { kind: "none" };
    case "Enter":
      return hi >= 0 && hi < count ? { kind: "pick", index: hi } : { kind: "exact" };
    default:
      return { kind: "none" };
  }
}
