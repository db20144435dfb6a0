// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { Confirm } from "./Confirm";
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

describe("modal frame", () => {
  test("Escape closes it and never reaches the screen's own key handler", () => {
    const onClose = vi.fn();
    const screenKeys = vi.fn();
    window.addEventListener("keydown", screenKeys);
    act(() => render(<Modal title="Judul" onClose={onClose}>isi</Modal>, root));
    press("Escape");
    press("a");
    window.removeEventListener("keydown", screenKeys);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screenKeys.mock.calls.map((c) => (c[0] as KeyboardEvent).key)).toEqual(["a"]);
  });

  test("a click on the backdrop closes it, a click inside does not; the close button is named Tutup", () => {
    const onClose = vi.fn();
    act(() => render(<Modal title="Judul" subtitle="Sub" onClose={onClose}><p id="inside">isi</p></Modal>, root));
    root.querySelector("#inside")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(onClose).not.toHaveBeenCalled();
    root.querySelector(".modal-backdrop")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(onClose).toHaveBeenCalledTimes(1);
    (root.querySelector('button[aria-label="Tutup"]') as HTMLButtonElement).click();
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  test("after it is gone, Escape belongs to the screen again", () => {
    const onClose = vi.fn();
    const screenKeys = vi.fn();
    act(() => render(<Modal title="Judul" onClose={onClose} />, root));
    act(() => render(null, root));
    window.addEventListener("keydown", screenKeys);
    press("Escape");
    window.removeEventListener("keydown", screenKeys);
    expect(onClose).not.toHaveBeenCalled();
    expect(screenKeys).toHaveBeenCalledTimes(1);
  });
});

describe("confirmation dialog", () => {
  test.each([
    [true, "Ya, Batalkan", "danger"],
    [false, undefined, "primary"],
  ])("danger=%s: title repeated in upper case, confirm label and colour", (danger, label, cls) => {
    act(() =>
      render(<Confirm title="Batalkan Transaksi?" message="Semua baris dihapus." danger={danger} confirmLabel={label} onConfirm={() => {}} onClose={() => {}} />, root),
    );
    expect(root.querySelector(".confirm-title")!.textContent).toBe("BATALKAN TRANSAKSI?");
    expect(root.querySelector(".confirm-title")!.classList.contains("danger")).toBe(danger);
    const buttons = [...root.querySelectorAll(".modal-foot button")].map((b) => [b.textContent, b.className]);
    expect(buttons[0]?.[0]).toBe("Kembali");
    expect(buttons[1]?.[0]).toBe(label ?? "Ya");
    expect(buttons[1]?.[1]).toContain(cls);
    expect(root.querySelector(".hints")!.textContent).toContain("Tidak");
  });

  test.each([
    ["Enter", 1, 0],
    ["Escape", 0, 1],
  ])("%s: confirm %i times, close %i times", (key, confirms, closes) => {
    const onConfirm = vi.fn();
    const onClose = vi.fn();
    act(() => render(<Confirm title="Hapus" message="m" onConfirm={onConfirm} onClose={onClose} />, root));
    press(key);
    expect(onConfirm).toHaveBeenCalledTimes(confirms);
    expect(onClose).toHaveBeenCalledTimes(closes);
  });

  test("Kembali closes without confirming", () => {
    const onConfirm = vi.fn();
    const onClose = vi.fn();
    act(() => render(<Confirm title="Hapus" message="m" onConfirm={onConfirm} onClose={onClose} />, root));
    (root.querySelector(".modal-foot button") as HTMLButtonElement).click();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onConfirm).not.toHaveBeenCalled();
  });
});
