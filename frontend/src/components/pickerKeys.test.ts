import { expect, test } from "vitest";
import { pickerKey } from "./pickerKeys";

test.each([
  ["ArrowDown", -1, 3, { kind: "move", hi: 0 }],
  ["ArrowDown", 1, 3, { kind: "move", hi: 2 }],
  ["ArrowDown", 2, 3, { kind: "move", hi: 2 }],
  ["ArrowDown", -1, 0, { kind: "none" }],
  ["ArrowUp", 2, 3, { kind: "move", hi: 1 }],
  ["ArrowUp", 0, 3, { kind: "move", hi: -1 }],
  ["ArrowUp", -1, 3, { kind: "move", hi: -1 }],
  ["Enter", 1, 3, { kind: "pick", index: 1 }],
  ["Enter", -1, 3, { kind: "exact" }],
  ["Enter", 0, 0, { kind: "exact" }], // a highlight left over from an older list picks nothing
  ["Tab", 1, 3, { kind: "none" }],
  ["a", 1, 3, { kind: "none" }],
])("%s with highlight %d of %d rows", (key, hi, count, want) => {
  expect(pickerKey(key, hi, count)).toEqual(want);
});
