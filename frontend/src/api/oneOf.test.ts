import { describe, expect, test } from "vitest";
import { METODE_CICILAN, oneOf, TIPE_RETUR } from "./index";

describe("oneOf", () => {
  test.each([
    ["a value of the set", METODE_CICILAN, "GIRO", "GIRO"],
    ["another value: the first", METODE_CICILAN, "QRIS", "TUNAI"],
    ["letters count", METODE_CICILAN, "giro", "TUNAI"],
    ["empty: the first", TIPE_RETUR, "", "PENJUALAN"],
    ["the second of another set", TIPE_RETUR, "PEMBELIAN", "PEMBELIAN"],
  ] as const)("%s", (_name, set, text, want) => {
    expect(oneOf(set, text)).toBe(want);
  });
});
