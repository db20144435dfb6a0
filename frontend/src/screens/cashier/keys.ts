// The cashier screen's keys as a function: a key, where it was pressed and what the screen shows
// give the action to take. The screen runs the action; nothing here touches the page.
import type { Method } from "./settlement";

// Where the key was pressed: the scan field, another text field, the customer selector, or anywhere
// else (a button, the page itself).
export type KeyPlace = "scan" | "field" | "select" | "other";

export interface KeyPress {
  key: string;
  place: KeyPlace;
  // The scan field's text as the key finds it.
  scanText: string;
}

export interface KeyScreen {
  // A dialog or the receipt covers the screen: it has its own keys.
  overlay: boolean;
  // The quantity or discount editor is open.
  editor: boolean;
  // The cart has a selected line (it has lines).
  line: boolean;
  method: Method | "";
}

export type KeyAction =
  | { do: "none" }
  | { do: "focusScan" }
  | { do: "clearScan" }
  | { do: "editor"; field: "qty" | "disc" }
  | { do: "search" }
  | { do: "pay"; method: Method }
  | { do: "hold" }
  | { do: "cancel" }
  | { do: "move"; by: 1 | -1 }
  | { do: "remove" }
  | { do: "bump"; by: 1 | -1 }
  // The scan field's entry: the field is emptied and the text looked up.
  | { do: "submit"; text: string };

export interface KeyResult {
  action: KeyAction;
  // The browser's own action for the key is suppressed.
  prevent: boolean;
}

const FKEYS = new Set(["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"]);
const FKEY_METHOD: Record<string, Method> = { F4: "TUNAI", F5: "QRIS", F6: "DEBIT" };
const NONE: KeyAction = { do: "none" };

// F-keys never do what the browser would do with them, also while a dialog is open.
export function cashierKey(k: KeyPress, s: KeyScreen): KeyResult {
  const fkey = FKEYS.has(k.key);
  const act = (action: KeyAction, prevent = action.do !== "none") => ({ action, prevent: fkey || prevent });
  if (s.overlay) return act(NONE);
  const inScan = k.place === "scan";
  // The selector keeps its own keys (arrows, letters, Enter), except Escape.
  const typing = k.place === "field" || k.place === "select";
  const scanHasText = inScan && k.scanText !== "";
  const method = FKEY_METHOD[k.key];
  if (method) return act({ do: "pay", method });
  switch (k.key) {
    case "F1":
      return act({ do: "focusScan" });
    case "F2":
      return act(s.line ? { do: "editor", field: "disc" } : NONE);
    case "F3":
      return act({ do: "search" });
    case "F7":
      return act({ do: "hold" });
    case "F8":
      return act(s.line ? { do: "cancel" } : NONE);
    case "F9":
      return act({ do: "pay", method: s.method || "TUNAI" });
    case "ArrowDown":
    case "ArrowUp":
      return act(s.editor || typing ? NONE : { do: "move", by: k.key === "ArrowDown" ? 1 : -1 });
    case "Delete":
      return act(scanHasText || typing || s.editor || !s.line ? NONE : { do: "remove" });
    case "Enter":
      if (inScan && k.scanText.trim() !== "") return act({ do: "submit", text: k.scanText });
      return act(typing || !s.line ? NONE : { do: "editor", field: "qty" });
    case "+":
    case "-":
      return act(typing || scanHasText || s.editor || !s.line ? NONE : { do: "bump", by: k.key === "+" ? 1 : -1 });
    case "Escape":
      // Left to the browser too: Escape clears the field or moves the focus, nothing more.
      if (inScan) return act({ do: "clearScan" }, false);
      return act(k.place === "field" ? NONE : { do: "focusScan" }, false);
    default:
      return act(NONE);
  }
}
