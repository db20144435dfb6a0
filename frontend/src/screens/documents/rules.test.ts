import { describe, expect, test } from "vitest";
import {
  caraBayarOf, clockPart, isOverdue, payment, paymentState, readAmount, signed, signTone, sumOf, todayText,
} from "./rules";

const TODAY = "2025-03-10";

describe("overdue", () => {
  test.each([
    ["credit, owed, due yesterday", { caraBayar: "KREDIT", sisa: 1, jatuhTempo: "2025-03-09" }, true],
    ["credit, owed, due today", { caraBayar: "KREDIT", sisa: 1, jatuhTempo: "2025-03-10" }, false],
    ["credit, owed, due later", { caraBayar: "KREDIT", sisa: 500, jatuhTempo: "2025-04-01" }, false],
    ["credit, paid off", { caraBayar: "KREDIT", sisa: 0, jatuhTempo: "2025-01-01" }, false],
    ["credit, no due date", { caraBayar: "KREDIT", sisa: 10, jatuhTempo: "" }, false],
    ["cash with an old due date", { caraBayar: "TUNAI", sisa: 10, jatuhTempo: "2025-01-01" }, false],
    ["no payment kind is cash", { caraBayar: "", sisa: 10, jatuhTempo: "2025-01-01" }, false],
    ["lower-case kind is not credit", { caraBayar: "kredit", sisa: 10, jatuhTempo: "2025-01-01" }, false],
    ["last year", { caraBayar: "KREDIT", sisa: 10, jatuhTempo: "2024-12-31" }, true],
  ])("%s", (_name, rec, want) => {
    expect(isOverdue(rec, TODAY)).toBe(want);
  });
});

test.each([
  [{ caraBayar: "" }, "TUNAI"],
  [{ caraBayar: null }, "TUNAI"],
  [{}, "TUNAI"],
  [{ caraBayar: "KREDIT" }, "KREDIT"],
])("payment kind of %j is %s", (rec, want) => {
  expect(caraBayarOf(rec)).toBe(want);
});

test.each([
  [{ sisa: 0, dibayar: 115000 }, "LUNAS"],
  [{ sisa: -5, dibayar: 0 }, "LUNAS"],
  [{ sisa: 100000, dibayar: 15000 }, "SEBAGIAN"],
  [{ sisa: 115000, dibayar: 0 }, "BELUM"],
  [{ sisa: 115000 }, "BELUM"],
])("payment state of %j is %s", (rec, want) => {
  expect(paymentState(rec)).toBe(want);
});

test.each([
  ["50.000", 50000],
  ["75.000", 75000],
  ["Rp 1.250.000", 1250000],
  ["  12 345 ", 12345],
  ["", 0],
  ["abc", 0],
  ["-500", 500],
  ["1,5", 15],
  ["007", 7],
])("typed amount %j reads as %d", (text, want) => {
  expect(readAmount(text)).toBe(want);
});

test("a strip sums the given field over the rows, missing and broken values as 0", () => {
  const rows = [{ total: 1000, sisa: 0 }, { total: 2500.5 }, { total: undefined, sisa: 300 }, { total: NaN, sisa: 200 }];
  expect(sumOf(rows, (r) => r.total)).toBe(3500.5);
  expect(sumOf(rows, (r) => r.sisa)).toBe(500);
  expect(sumOf([], (r: { total: number }) => r.total)).toBe(0);
});

describe("payment box", () => {
  test.each([
    ["lunasi with no note", "lunasi", 400000, "75.000", "", { jumlah: 400000, catatan: "Pelunasan" }],
    ["lunasi with blanks", "lunasi", 400000, "", "   ", { jumlah: 400000, catatan: "Pelunasan" }],
    ["lunasi keeps a typed note", "lunasi", 400000, "", "lunas via bank", { jumlah: 400000, catatan: "lunas via bank" }],
    ["amount typed with dots", "nominal", 400000, "75.000", "", { jumlah: 75000, catatan: "" }],
    ["amount with note", "nominal", 400000, "1.000", "cicilan 1", { jumlah: 1000, catatan: "cicilan 1" }],
    ["nothing typed", "nominal", 400000, "", "", { jumlah: 0, catatan: "" }],
  ] as const)("%s", (_n, kind, sisa, amount, note, want) => {
    expect(payment(kind, sisa, amount, note)).toEqual(want);
  });
});

test.each([
  [3, "+3", "ok"],
  [-4, "-4", "danger"],
  [1500, "+1.500", "ok"],
  [0, "0", ""],
])("signed %d shows %s", (v, text, tone) => {
  expect(signed(v)).toBe(text);
  expect(signTone(v)).toBe(tone);
});

test("zero can take the negative tone where the screen wants it", () => {
  expect(signTone(0, "danger")).toBe("danger");
  expect(signTone(2, "danger")).toBe("ok");
});

test("today is the local date and the clock part keeps the seconds", () => {
  expect(todayText(new Date(2025, 0, 5, 23, 59, 59))).toBe("2025-01-05");
  expect(todayText(new Date(2024, 11, 31, 0, 0, 0))).toBe("2024-12-31");
  expect(clockPart("2024-05-01T10:20:30+07:00")).toBe("10:20:30");
  expect(clockPart("2024-05-01 07:08:09")).toBe("07:08:09");
  expect(clockPart(undefined)).toBe("");
});
