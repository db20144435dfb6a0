// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { Boxes } from "lucide-preact";
import { Confirm } from "./Confirm";
import { DigitsInput } from "./DigitsInput";
import { ListScreen } from "./ListScreen";
import { Modal } from "./Modal";

let root: HTMLDivElement;
beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

function press(key: string) {
  window.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
}

describe("a dialog and the focus", () => {
  test("it opens on its first field, not on the button behind it, and gives the focus back when it closes", async () => {
    const behind = document.createElement("button");
    document.body.appendChild(behind);
    behind.focus();
    act(() =>
      render(
        <Modal title="Tambah Produk" onClose={() => {}} footer={<button>Simpan</button>}>
          <input id="kode" readOnly />
          <input id="nama" />
        </Modal>,
        root,
      ),
    );
    // The read-only code of an edited record is passed over.
    expect(document.activeElement?.id).toBe("nama");
    act(() => render(null, root));
    await new Promise((r) => setTimeout(r, 0));
    expect(document.activeElement).toBe(behind);
    behind.remove();
  });

  test("a dialog that focuses a field of its own keeps it", () => {
    function Own() {
      return (
        <Modal title="Bayar" onClose={() => {}}>
          <input id="catatan" />
          <input id="jumlah" ref={(el) => el?.focus()} />
        </Modal>
      );
    }
    act(() => render(<Own />, root));
    expect(document.activeElement?.id).toBe("jumlah");
  });

  test("a dialog without fields opens on its first button", () => {
    act(() => render(<Confirm title="Terapkan opname?" message="2 baris" confirmLabel="Terapkan" onConfirm={() => {}} onClose={() => {}} />, root));
    expect(document.activeElement?.textContent).toBe("Kembali");
  });

  test("a question over a dialog takes Escape; the dialog under it stays until the next one", () => {
    const closeDialog = vi.fn();
    const closeQuestion = vi.fn();
    act(() =>
      render(
        <>
          <Modal title="Opname" onClose={closeDialog}>
            <input />
          </Modal>
          <Confirm title="Terapkan opname?" message="2 baris" onConfirm={() => {}} onClose={closeQuestion} />
        </>,
        root,
      ),
    );
    press("Escape");
    expect(closeQuestion).toHaveBeenCalledTimes(1);
    expect(closeDialog).not.toHaveBeenCalled();
    act(() =>
      render(
        <Modal title="Opname" onClose={closeDialog}>
          <input />
        </Modal>,
        root,
      ),
    );
    press("Escape");
    expect(closeDialog).toHaveBeenCalledTimes(1);
  });
});

describe("a list before and after its answer", () => {
  const list = (answered: boolean | undefined, rows: { k: string }[]) => (
    <ListScreen
      icon={Boxes}
      loading={false}
      onRefresh={() => {}}
      columns={[{ head: "Kode", cell: (r: { k: string }) => r.k }]}
      rows={rows}
      rowKey={(r) => r.k}
      emptyText="Tidak ada produk."
      answered={answered}
    />
  );
  test.each([
    ["no answer yet: no empty text", false, [], ""],
    ["answered without rows: the empty text", true, [], "Tidak ada produk."],
    ["a screen that does not say: the empty text", undefined, [], "Tidak ada produk."],
    ["rows", true, [{ k: "A1" }], "A1"],
  ])("%s", (_n, answered, rows, text) => {
    act(() => render(list(answered, rows), root));
    expect(root.querySelector("tbody")?.textContent).toBe(text);
  });
});

describe("a number field that refuses what is typed", () => {
  function type(input: HTMLInputElement, text: string) {
    input.value = text;
    input.dispatchEvent(new Event("input", { bubbles: true }));
  }

  test("the reason stays beside the field until the focus leaves it", () => {
    const got: string[] = [];
    act(() => render(<DigitsInput label="Fisik" value="" onDigits={(d) => got.push(d)} />, root));
    const input = root.querySelector("input")!;
    act(() => type(input, "-"));
    act(() => type(input, "-3"));
    expect(input.value).toBe("3");
    expect(got).toEqual(["", "3"]);
    expect(root.querySelector('[role="alert"]')?.textContent).toBe("Tanpa tanda minus: isi angka 0 atau lebih");
    expect(input.getAttribute("aria-invalid")).toBe("true");
    act(() => {
      input.dispatchEvent(new FocusEvent("blur"));
    });
    expect(root.querySelector('[role="alert"]')).toBeNull();
    act(() => type(input, "12.500"));
    expect(root.querySelector('[role="alert"]')).toBeNull();
  });
});
