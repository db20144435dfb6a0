import { describe, expect, test } from "vitest";
import {
  emptyPurchaseLine, emptyReturLine, isTaken, lineValue, purchaseItems, returItems, takeOver, typedDigits, withProduct,
  withQty, withTypedCode, type DocLine,
} from "./lines";

const line = (kode: string, qty: number, harga = 1000): DocLine => ({ ...emptyPurchaseLine(), kode, qty, harga });

describe("lines sent with a document", () => {
  test.each([
    ["the starting empty line sends nothing", [emptyPurchaseLine()], []],
    ["a code of blanks counts as none", [line("   ", 2)], []],
    ["quantity 0 is dropped", [line("A1", 0), line("B2", 3)], ["B2"]],
    ["order is kept", [line("C3", 1), line("A1", 2), line("B2", 1)], ["C3", "A1", "B2"]],
    ["blanks around a code are cut", [line("  A1 ", 1)], ["A1"]],
  ])("%s", (_n, lines, want) => {
    expect(purchaseItems(lines).map((i) => i.kode)).toEqual(want);
    expect(returItems(lines).map((i) => i.kode)).toEqual(want);
  });

  test("a purchase line keeps its unit; a return line has none", () => {
    expect(purchaseItems([{ kode: "A1", nama: "Kopi", satuan: "Dus", harga: 55000, qty: 2 }])).toEqual([
      { kode: "A1", nama: "Kopi", satuan: "Dus", harga: 55000, qty: 2 },
    ]);
    expect(returItems([{ ...emptyReturLine(), kode: "A1", nama: "Kopi", harga: 5000, qty: 2, asal: "x#0", maks: 3 }])).toEqual([
      { kode: "A1", nama: "Kopi", harga: 5000, qty: 2, total: 10000 },
    ]);
  });
});

test("the empty lines start as the forms describe", () => {
  expect(emptyPurchaseLine()).toEqual({ kode: "", nama: "", satuan: "Pcs", harga: 0, qty: 1 });
  expect(emptyReturLine()).toEqual({ kode: "", nama: "", harga: 0, qty: 1 });
  expect(lineValue({ harga: 55000, qty: 2 })).toBe(110000);
});

test.each([
  ["12a3", "123", 123],
  ["1.500", "1500", 1500],
  ["-4", "4", 4],
  ["", "", 0],
  ["x", "", 0],
])("digits-only field %j keeps %j", (typed, text, value) => {
  expect(typedDigits(typed)).toEqual({ text, value });
});

describe("picking and typing", () => {
  const kopi = { kode: "K-01", nama: "Kopi Bubuk", satuan: "Bks", harga: 15000 };

  test("a picked product fills code, name, the given price and, on an order line, the unit", () => {
    expect(withProduct(emptyPurchaseLine(), kopi, 11000)).toEqual({ kode: "K-01", nama: "Kopi Bubuk", satuan: "Bks", harga: 11000, qty: 1 });
    expect(withProduct(emptyReturLine(), kopi, 15000)).toEqual({ kode: "K-01", nama: "Kopi Bubuk", harga: 15000, qty: 1 });
    expect(withProduct({ ...emptyPurchaseLine(), qty: 4 }, { ...kopi, satuan: "" }, 1).satuan).toBe("Pcs");
  });

  test("typing over a pick keeps the text as code and forgets the name and the sold line", () => {
    const taken: DocLine = { kode: "K-01", nama: "Kopi Bubuk", harga: 15000, qty: 2, asal: "TRX#0", maks: 2 };
    expect(withTypedCode(taken, "K-0")).toEqual({ kode: "K-0", nama: "", harga: 15000, qty: 2 });
  });
});

describe("taking over lines of the referred sale", () => {
  const sold = { kode: "K-01", nama: "Kopi", harga: 15000, qty: 3 };

  test("fills the first line without a code, else appends", () => {
    const fresh = takeOver([emptyReturLine()], "TRX-1#0", sold);
    expect(fresh).toEqual([{ kode: "K-01", nama: "Kopi", harga: 15000, qty: 3, asal: "TRX-1#0", maks: 3 }]);
    const more = takeOver(fresh, "TRX-1#1", { ...sold, kode: "G-02", qty: 1 });
    expect(more.map((l) => l.kode)).toEqual(["K-01", "G-02"]);
    const middle = takeOver([line("A", 1), emptyReturLine(), line("B", 1)], "TRX-1#0", sold);
    expect(middle.map((l) => l.kode)).toEqual(["A", "K-01", "B"]);
    expect(isTaken(more, "TRX-1#1")).toBe(true);
    expect(isTaken(more, "TRX-1#2")).toBe(false);
  });

  test.each([
    ["below the sold quantity", "2", 2],
    ["at it", "3", 3],
    ["above it is held at it", "30", 3],
    ["empty is 0", "", 0],
  ])("quantity typed %s", (_n, typed, want) => {
    const [l] = takeOver([emptyReturLine()], "TRX-1#0", sold);
    expect(withQty(l!, typed).qty).toBe(want);
  });

  test("a line typed by hand has no bound", () => {
    expect(withQty(emptyReturLine(), "30").qty).toBe(30);
  });
});
