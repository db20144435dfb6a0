import { describe, expect, test } from "vitest";
import { cashierKey, type KeyAction, type KeyPlace, type KeyScreen } from "./keys";

// A cart with a selected line, no editor, no dialog, no method chosen.
const CART: KeyScreen = { overlay: false, editor: false, line: true, method: "" };
const EMPTY: KeyScreen = { ...CART, line: false };
const EDITING: KeyScreen = { ...CART, editor: true };

type Case = [string, KeyPlace, string, KeyScreen, KeyAction, boolean];

describe("cashier keys", () => {
  test.each<Case>([
    // F-keys act from anywhere and never reach the browser.
    ["F1", "field", "", CART, { do: "focusScan" }, true],
    ["F2", "scan", "", CART, { do: "editor", field: "disc" }, true],
    ["F2", "scan", "", EMPTY, { do: "none" }, true],
    ["F3", "other", "", EMPTY, { do: "search" }, true],
    ["F4", "scan", "", CART, { do: "pay", method: "TUNAI" }, true],
    ["F5", "field", "", CART, { do: "pay", method: "QRIS" }, true],
    ["F6", "other", "", CART, { do: "pay", method: "DEBIT" }, true],
    ["F7", "scan", "", EMPTY, { do: "hold" }, true],
    ["F8", "scan", "", CART, { do: "cancel" }, true],
    ["F8", "scan", "", EMPTY, { do: "none" }, true],
    ["F9", "scan", "", CART, { do: "pay", method: "TUNAI" }, true],
    ["F9", "scan", "", { ...CART, method: "DEBIT" }, { do: "pay", method: "DEBIT" }, true],
    // Moving the selection: not while typing elsewhere or editing.
    ["ArrowDown", "scan", "001", CART, { do: "move", by: 1 }, true],
    ["ArrowUp", "other", "", CART, { do: "move", by: -1 }, true],
    ["ArrowUp", "field", "", CART, { do: "none" }, false],
    ["ArrowDown", "scan", "", EDITING, { do: "none" }, false],
    // Delete edits the scan field's text when it has some.
    ["Delete", "scan", "", CART, { do: "remove" }, true],
    ["Delete", "scan", "00", CART, { do: "none" }, false],
    ["Delete", "field", "", CART, { do: "none" }, false],
    ["Delete", "scan", "", EMPTY, { do: "none" }, false],
    // Enter: the scan field's entry, else the quantity editor on the selected row.
    ["Enter", "scan", "3*001234", CART, { do: "submit", text: "3*001234" }, true],
    ["Enter", "scan", "001234", EMPTY, { do: "submit", text: "001234" }, true],
    ["Enter", "scan", "   ", CART, { do: "editor", field: "qty" }, true],
    ["Enter", "scan", "", EMPTY, { do: "none" }, false],
    ["Enter", "other", "", CART, { do: "editor", field: "qty" }, true],
    ["Enter", "field", "", CART, { do: "none" }, false],
    // + and −: not into typed text.
    ["+", "scan", "", CART, { do: "bump", by: 1 }, true],
    ["-", "other", "", CART, { do: "bump", by: -1 }, true],
    ["-", "scan", "3", CART, { do: "none" }, false],
    ["+", "field", "", CART, { do: "none" }, false],
    ["+", "scan", "", EDITING, { do: "none" }, false],
    ["+", "scan", "", EMPTY, { do: "none" }, false],
    // Escape clears the scan field or brings the focus back to it; the browser keeps the key.
    ["Escape", "scan", "abc", CART, { do: "clearScan" }, false],
    ["Escape", "other", "", CART, { do: "focusScan" }, false],
    ["Escape", "field", "", CART, { do: "none" }, false],
    // The customer selector keeps its keys, but Escape leaves it for the scan field.
    ["Escape", "select", "", CART, { do: "focusScan" }, false],
    ["ArrowDown", "select", "", CART, { do: "none" }, false],
    ["Enter", "select", "", CART, { do: "none" }, false],
    ["+", "select", "", CART, { do: "none" }, false],
    ["a", "scan", "", CART, { do: "none" }, false],
  ])("%s in %s (text %j) → action and prevent", (key, place, scanText, screen, action, prevent) => {
    expect(cashierKey({ key, place, scanText }, screen)).toEqual({ action, prevent });
  });

  test.each(["Enter", "F2", "ArrowDown", "Delete", "+", "Escape", "F9"])("%s does nothing while a dialog covers the screen", (key) => {
    const r = cashierKey({ key, place: "scan", scanText: "001" }, { ...CART, overlay: true });
    expect(r.action).toEqual({ do: "none" });
    expect(r.prevent).toBe(key.startsWith("F"));
  });
});
