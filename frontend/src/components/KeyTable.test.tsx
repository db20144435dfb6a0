// @vitest-environment jsdom
import { render } from "preact";
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { KeyTable, stepIndex, type KeyTableProps } from "./KeyTable";
import type { Column } from "./ListScreen";
import { moneyColumn } from "./MoneyCell";
import { Modal } from "./Modal";

interface Item {
  kode: string;
  harga: number;
}
const ITEMS: Item[] = [
  { kode: "A1", harga: 1500 },
  { kode: "B2", harga: 25000 },
  { kode: "C3", harga: 1234567.5 },
];
const COLUMNS: Column<Item>[] = [{ head: "Kode", cell: (r) => r.kode }, moneyColumn<Item>("Harga", (r) => r.harga, { tone: "amber" })];

let root: HTMLDivElement;
let scrolled: HTMLElement[];
beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  scrolled = [];
  // jsdom does no layout; record which row was asked to come into view.
  Element.prototype.scrollIntoView = function (this: HTMLElement) {
    scrolled.push(this);
  };
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

function Owner(p: Partial<KeyTableProps<Item>> & { start?: number }) {
  const [index, setIndex] = useState(p.start ?? 0);
  return <KeyTable columns={COLUMNS} rows={ITEMS} rowKey={(r) => r.kode} emptyText="Tidak ada." {...p} index={index} onIndex={setIndex} />;
}

function press(key: string, target: EventTarget = window) {
  const e = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
  act(() => {
    target.dispatchEvent(e);
  });
  return e;
}

const active = () => [...root.querySelectorAll("tbody tr")].findIndex((tr) => tr.classList.contains("active"));

describe("stepIndex", () => {
  test.each([
    ["ArrowDown", 0, 3, 1],
    ["ArrowDown", 2, 3, 2],
    ["ArrowDown", -1, 3, 0],
    ["ArrowUp", 0, 3, 0],
    ["ArrowUp", 2, 3, 1],
    ["ArrowUp", 7, 3, 1],
    ["Home", 2, 3, 0],
    ["End", 0, 3, 2],
    ["ArrowDown", 0, 0, -1],
    ["End", 0, 0, -1],
    ["Enter", 1, 3, null],
    ["a", 1, 3, null],
  ])("%s from %i of %i rows gives %s", (key, index, count, want) => {
    expect(stepIndex(key, index, count)).toBe(want);
  });
});

describe("keyboard table", () => {
  test("arrows, Home and End move the highlight and bring the row into view; Enter picks it", () => {
    const onPick = vi.fn();
    act(() => render(<Owner onPick={onPick} />, root));
    expect(active()).toBe(0);
    expect(press("ArrowDown").defaultPrevented).toBe(true);
    expect(active()).toBe(1);
    expect(scrolled[scrolled.length - 1]?.textContent).toContain("B2");
    press("End");
    expect(active()).toBe(2);
    press("ArrowDown");
    expect(active()).toBe(2);
    press("Home");
    expect(active()).toBe(0);
    press("ArrowDown");
    press("Enter");
    expect(onPick).toHaveBeenCalledExactlyOnceWith(ITEMS[1], 1);
    expect(press("x").defaultPrevented).toBe(false);
  });

  test("a click highlights a row and picks it only when clicks pick; the mouse highlights with hover", () => {
    const onPick = vi.fn();
    act(() => render(<Owner onPick={onPick} />, root));
    const rows = () => [...root.querySelectorAll<HTMLElement>("tbody tr")];
    act(() => {
      rows()[2]?.click();
    });
    expect(active()).toBe(2);
    expect(onPick).not.toHaveBeenCalled();
    act(() => {
      rows()[1]?.dispatchEvent(new MouseEvent("mouseenter"));
    });
    expect(active()).toBe(2);

    act(() => render(null, root));
    act(() => render(<Owner onPick={onPick} clickPicks hover />, root));
    act(() => {
      rows()[1]?.dispatchEvent(new MouseEvent("mouseenter"));
    });
    expect(active()).toBe(1);
    act(() => {
      rows()[2]?.click();
    });
    expect(onPick).toHaveBeenCalledExactlyOnceWith(ITEMS[2], 2);
  });

  test("money cells are right-aligned in the page's number format", () => {
    act(() => render(<Owner />, root));
    const cells = [...root.querySelectorAll("tbody td.right")].map((td) => td.textContent);
    expect(cells).toEqual(["Rp 1.500", "Rp 25.000", "Rp 1.234.568"]);
    expect(root.querySelector("thead th.right")?.textContent).toBe("Harga");
    expect(root.querySelector("tbody .money-cell")?.classList.contains("amber")).toBe(true);
  });

  test("no rows: the empty text, and Enter picks nothing", () => {
    const onPick = vi.fn();
    act(() => render(<Owner rows={null} onPick={onPick} emptyText="Produk tidak ditemukan." />, root));
    expect(root.querySelector("td.empty")?.textContent).toBe("Produk tidak ditemukan.");
    expect(press("Enter").defaultPrevented).toBe(false);
    press("ArrowDown");
    expect(onPick).not.toHaveBeenCalled();
  });

  test("in a text field the arrows and Enter still work, Home and End stay with the field", () => {
    const onPick = vi.fn();
    const input = document.createElement("input");
    document.body.appendChild(input);
    act(() => render(<Owner onPick={onPick} />, root));
    press("ArrowDown", input);
    expect(active()).toBe(1);
    expect(press("End", input).defaultPrevented).toBe(false);
    expect(active()).toBe(1);
    press("Enter", input);
    expect(onPick).toHaveBeenCalledExactlyOnceWith(ITEMS[1], 1);
    input.remove();
  });

  test("while a dialog is open only a table inside it takes keys; a handled key and keyboard=false are left alone", () => {
    function Screen({ dialog }: { dialog: boolean }) {
      return (
        <>
          <div id="behind">
            <Owner />
          </div>
          {dialog ? (
            <Modal title="Cari" onClose={() => {}}>
              <div id="inside">
                <Owner />
              </div>
            </Modal>
          ) : null}
        </>
      );
    }
    const at = (id: string) => [...root.querySelectorAll(`#${id} tbody tr`)].findIndex((tr) => tr.classList.contains("active"));
    act(() => render(<Screen dialog />, root));
    press("ArrowDown");
    expect([at("behind"), at("inside")]).toEqual([0, 1]);
    act(() => render(<Screen dialog={false} />, root));
    press("ArrowDown");
    expect(at("behind")).toBe(1);

    const handled = new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true, cancelable: true });
    handled.preventDefault();
    act(() => {
      window.dispatchEvent(handled);
    });
    expect(at("behind")).toBe(1);

    act(() => render(null, root));
    act(() => render(<Owner keyboard={false} />, root));
    press("ArrowDown");
    expect(active()).toBe(0);
  });
});
