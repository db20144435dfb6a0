import { describe, expect, test } from "vitest";
import { isQtyPrefix, parseScan } from "./scan";

describe("scan entry", () => {
  test.each([
    ["001234", 1, "001234"],
    ["3*001234", 3, "001234"],
    ["3 x 001234", 3, "001234"],
    ["3X001234", 3, "001234"],
    ["3x  Indomie Goreng ", 3, "Indomie Goreng"],
    ["12 * 8991002101234", 12, "8991002101234"],
    ["0*001234", 1, "001234"],
    ["  001234  ", 1, "001234"],
    // No code after the sign: the whole entry is the code.
    ["3*", 1, "3*"],
    ["3 x ", 1, "3 x"],
    // The sign must follow digits only.
    ["a3*001", 1, "a3*001"],
    ["3-001", 1, "3-001"],
    ["x001", 1, "x001"],
  ])("%j → %i × %j", (text, qty, code) => {
    expect(parseScan(text)).toEqual({ qty, code });
  });

  test.each(["", "   ", "\t"])("blank entry %j is nothing", (text) => {
    expect(parseScan(text)).toBeNull();
  });
});

test.each([
  ["3*", true],
  [" 12 x ", true],
  ["2X", true],
  ["", false],
  ["3", false],
  ["3*001", false],
  ["mi", false],
])("%j waits for a scanned code: %s", (text, prefix) => {
  expect(isQtyPrefix(text)).toBe(prefix);
});
