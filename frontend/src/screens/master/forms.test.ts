import { expect, test } from "vitest";
import { filled, filledTrimmed, fmtDec } from "./forms";

test.each([
  [5, "5"],
  [2.5, "2,5"],
  [0.25, "0,25"],
  [1000, "1.000"],
  [100, "100"],
  [0, "0"],
])("%d shows as %j", (v, want) => {
  expect(fmtDec(v)).toBe(want);
});

test.each([
  [["A", "b"], true, true],
  [["A", "  "], false, true],
  [["A", ""], false, false],
  [[" x ", null], false, false],
])("required %j: trimmed %s, as typed %s", (texts, trimmed, asTyped) => {
  expect(filledTrimmed(...texts)).toBe(trimmed);
  expect(filled(...texts)).toBe(asTyped);
});
