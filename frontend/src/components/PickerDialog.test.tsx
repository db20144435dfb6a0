// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Column } from "./ListScreen";
import { PickerDialog } from "./PickerDialog";

interface Produk {
  kode: string;
  nama: string;
}
const COLUMNS: Column<Produk>[] = [
  { head: "Kode", cell: (r) => r.kode },
  { head: "Nama Produk", cell: (r) => r.nama },
];

// A search whose answers the test releases, in any order.
function searcher() {
  const calls: { q: string; resolve: (v: Produk[] | null) => void; reject: (e: unknown) => void }[] = [];
  const search = (q: string) => new Promise<Produk[] | null>((resolve, reject) => calls.push({ q, resolve, reject }));
  const answer = (i: number, rows: Produk[] | null) => calls[i]?.resolve(rows);
  return { calls, search, answer };
}

const KOPI = { kode: "001", nama: "Kopi Bubuk" };
const KOPI_SUSU = { kode: "002", nama: "Kopi Susu" };
const TEH = { kode: "003", nama: "Teh Celup" };

let root: HTMLDivElement;
beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  Element.prototype.scrollIntoView = () => {};
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const settle = () => act(async () => {});
const field = () => root.querySelector<HTMLInputElement>(".picker input")!;
const rowTexts = () => [...root.querySelectorAll("tbody tr")].map((tr) => tr.textContent);
const active = () => root.querySelector("tbody tr.active")?.textContent;
function type(text: string) {
  act(() => {
    field().value = text;
    field().dispatchEvent(new Event("input", { bubbles: true }));
  });
}
function press(key: string) {
  act(() => {
    field().dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  });
}

function open(
  s: ReturnType<typeof searcher>,
  onPick = vi.fn(),
  onClose = vi.fn(),
  initialText = "",
  entry?: { text: string; seq: number },
) {
  act(() =>
    render(
      <PickerDialog
        title="F3 · Cari Produk"
        placeholder="Ketik kode / nama produk / scan barcode..."
        initialText={initialText}
        search={s.search}
        columns={COLUMNS}
        rowKey={(r) => r.kode}
        emptyText="Produk tidak ditemukan."
        noun="produk"
        pickLabel="Tambah"
        onPick={onPick}
        onClose={onClose}
        entry={entry}
        exact={(r, text) => r.kode === text}
      />,
      root,
    ),
  );
  return { onPick, onClose };
}

describe("picker dialog", () => {
  test("searches on opening with the given text; the field has the focus; the answer fills the table and the count", async () => {
    const s = searcher();
    open(s, vi.fn(), vi.fn(), "kopi");
    expect(s.calls.map((c) => c.q)).toEqual(["kopi"]);
    expect(document.activeElement).toBe(field());
    expect(field().value).toBe("kopi");
    s.answer(0, [KOPI, KOPI_SUSU]);
    await settle();
    expect(rowTexts()).toEqual(["001Kopi Bubuk", "002Kopi Susu"]);
    expect(active()).toBe("001Kopi Bubuk");
    expect(root.querySelector(".modal-foot")?.textContent).toContain("2 produk");
    expect(root.querySelector(".modal-foot")?.textContent).toContain("Tambah");
  });

  test("an answer for an older text is discarded; the newer answer highlights its first row", async () => {
    const s = searcher();
    open(s);
    type("k");
    type("te");
    expect(s.calls.map((c) => c.q)).toEqual(["", "k", "te"]);
    s.answer(2, [TEH]);
    await settle();
    s.answer(1, [KOPI, KOPI_SUSU]);
    s.answer(0, [KOPI, KOPI_SUSU, TEH]);
    await settle();
    expect(rowTexts()).toEqual(["003Teh Celup"]);
    expect(active()).toBe("003Teh Celup");
  });

  test("arrows and Enter from the field pick the highlighted row; a click picks too; Escape closes", async () => {
    const s = searcher();
    const { onPick, onClose } = open(s);
    s.answer(0, [KOPI, KOPI_SUSU, TEH]);
    await settle();
    press("ArrowDown");
    press("ArrowDown");
    press("ArrowUp");
    expect(active()).toBe("002Kopi Susu");
    press("Enter");
    expect(onPick).toHaveBeenCalledExactlyOnceWith(KOPI_SUSU);
    act(() => {
      root.querySelectorAll<HTMLElement>("tbody tr")[2]?.click();
    });
    expect(onPick).toHaveBeenLastCalledWith(TEH);
    press("Escape");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test("nothing found: the empty text (null counts as empty); a failed search shows the program's text", async () => {
    const s = searcher();
    const { onPick } = open(s);
    s.answer(0, null);
    await settle();
    expect(root.querySelector("td.empty")?.textContent).toBe("Produk tidak ditemukan.");
    expect(root.querySelector(".modal-foot")?.textContent).toContain("0 produk");
    press("Enter");
    expect(onPick).not.toHaveBeenCalled();

    type("x");
    s.calls[1]?.reject(new Error("database tidak terhubung"));
    await settle();
    expect(root.querySelector(".picker-error")?.textContent).toBe("database tidak terhubung");
  });

  test("the field takes the focus back when it loses it to anything but a button", async () => {
    const s = searcher();
    open(s);
    const other = document.createElement("input");
    document.body.appendChild(other);
    act(() => other.focus());
    await new Promise((r) => setTimeout(r, 50));
    expect(document.activeElement).toBe(field());

    const close = root.querySelector<HTMLButtonElement>('button[aria-label="Tutup"]')!;
    act(() => close.focus());
    await new Promise((r) => setTimeout(r, 50));
    expect(document.activeElement).toBe(close);
    other.remove();
  });

  test("Enter picks from the answer for the text as it stands, also when an older answer is still shown", async () => {
    const s = searcher();
    const { onPick } = open(s);
    s.answer(0, [KOPI, KOPI_SUSU, TEH]);
    await settle();
    type("te");
    press("Enter");
    expect(onPick).not.toHaveBeenCalled();
    s.answer(1, [TEH]);
    await settle();
    expect(onPick).toHaveBeenCalledExactlyOnceWith(TEH);
  });

  test("an Enter waiting for an answer is dropped when the text changes again", async () => {
    const s = searcher();
    const { onPick } = open(s);
    type("k");
    press("Enter");
    type("kopi s");
    s.answer(1, [KOPI, KOPI_SUSU]);
    s.answer(2, [KOPI_SUSU]);
    await settle();
    expect(onPick).not.toHaveBeenCalled();
    press("Enter");
    expect(onPick).toHaveBeenCalledExactlyOnceWith(KOPI_SUSU);
  });

  test.each<[string, Produk[], Produk | null]>([
    ["the row whose code is the entry", [KOPI, KOPI_SUSU], KOPI_SUSU],
    ["nothing when no row has the code", [KOPI, TEH], null],
  ])("an entry from outside replaces the typed text and picks %s", async (_name, answer, picked) => {
    const s = searcher();
    const onPick = vi.fn();
    open(s, onPick);
    s.answer(0, [KOPI, KOPI_SUSU, TEH]);
    await settle();
    type("kop");
    open(s, onPick, vi.fn(), "", { text: "002", seq: 1 });
    await settle();
    expect(field().value).toBe("002");
    expect(s.calls[s.calls.length - 1]?.q).toBe("002");
    // The answer for the typed text, arriving late, picks nothing.
    s.answer(1, [KOPI]);
    await settle();
    expect(onPick).not.toHaveBeenCalled();
    s.answer(s.calls.length - 1, answer);
    await settle();
    if (picked) expect(onPick).toHaveBeenCalledExactlyOnceWith(picked);
    else expect(onPick).not.toHaveBeenCalled();
  });
});
