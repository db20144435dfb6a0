import { expect, test } from "vitest";
import { decimalOnly, decimalValue, digitsOnly, digitsValue, numberText, refusalText } from "./numberInput";

test.each([
  ["12500", "12500", 12500],
  ["12.500", "12500", 12500],
  ["Rp 1,5jt", "15", 15],
  ["-40", "40", 40],
  ["abc", "", 0],
  ["", "", 0],
  ["007", "007", 7],
])("whole-number field typed %j keeps %j (%i)", (typed, kept, value) => {
  expect(digitsOnly(typed)).toBe(kept);
  expect(digitsValue(typed)).toBe(value);
});

test.each([
  ["2.5", "2.5", 2.5],
  ["2,5", "2.5", 2.5],
  ["1.2.3", "1.23", 1.23],
  ["-1,5x", "1.5", 1.5],
  [".", ".", 0],
  ["", "", 0],
])("decimal field typed %j keeps %j (%d)", (typed, kept, value) => {
  expect(decimalOnly(typed)).toBe(kept);
  expect(decimalValue(typed)).toBe(value);
});

test.each([
  [0, ""],
  [10, "10"],
  [2.5, "2.5"],
  [null, ""],
])("a field holding %j shows %j", (v, want) => {
  expect(numberText(v)).toBe(want);
});

test.each([
  ["125", null],
  ["12.500", null],
  ["1 250", null],
  ["2,5", null],
  ["-3", "Tanpa tanda minus: isi angka 0 atau lebih"],
  ["-5000", "Tanpa tanda minus: isi angka 0 atau lebih"],
  ["abc", "Hanya angka 0-9 yang bisa diisi"],
  ["12ab", "Hanya angka 0-9 yang bisa diisi"],
  ["Rp 5.000", "Hanya angka 0-9 yang bisa diisi"],
  ["1e20", "Hanya angka 0-9 yang bisa diisi"],
])("typing %j into a number field is refused with %j", (typed, why) => {
  expect(refusalText(typed)).toBe(why);
});
