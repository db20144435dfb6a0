// The scanner detector on the page: it sees every key on the window before any field, button or
// dialog does, keeps a scan's keys from all of them, and types what a person typed where it was
// aimed once it is clear that it was not a scan.
import { useLayoutEffect, useRef } from "preact/hooks";
import { ScanDetector, type Outcome, type ScannerSetup } from "./scanner";

export interface ScannerHooks {
  setup: ScannerSetup;
  // A printable key that does something of its own where it is pressed (Space on a button, + on
  // the cart): handed on at once unless a burst is running.
  acts: (e: KeyboardEvent) => boolean;
  // A scan, whatever had the focus.
  onScan: (code: string) => void;
}

// What typing changed, so that it can be taken back: the field and its value before and after.
export interface Typed {
  el: HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement;
  before: string;
  after: string;
}

function changed(el: Typed["el"], type: "input" | "change") {
  el.dispatchEvent(new Event("input", { bubbles: true }));
  if (type === "change") el.dispatchEvent(new Event("change", { bubbles: true }));
}

// Typing as the browser would have done it: into a text field at its cursor (the field hears an
// input event as for a key), or as a selector's type-ahead choice. Buttons take no characters.
export function typeInto(el: Element | null, text: string): Typed | null {
  if (el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement) {
    if (el.disabled || el.readOnly || !el.isConnected) return null;
    const before = el.value;
    try {
      const start = el.selectionStart ?? el.value.length;
      el.setRangeText(text, start, el.selectionEnd ?? start, "end");
    } catch {
      el.value += text; // a field without a cursor
    }
    el.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: text }));
    return { el, before, after: el.value };
  }
  if (el instanceof HTMLSelectElement && !el.disabled && el.isConnected) {
    const before = el.value;
    typeAhead(el, text);
    return { el, before, after: el.value };
  }
  return null;
}

// Takes typing back, unless the field has changed since.
export function untype(t: Typed | null) {
  if (!t || !t.el.isConnected || t.el.value !== t.after || t.before === t.after) return;
  t.el.value = t.before;
  changed(t.el, t.el instanceof HTMLSelectElement ? "change" : "input");
}

// A selector's own search: the letters typed within a second pick the first option that starts
// with them.
const TYPE_AHEAD_MS = 1000;
const typedInSelect = new WeakMap<HTMLSelectElement, { text: string; at: number }>();
function typeAhead(el: HTMLSelectElement, text: string) {
  const now = performance.now();
  const prev = typedInSelect.get(el);
  const typed = (prev && now - prev.at < TYPE_AHEAD_MS ? prev.text : "") + text.toLowerCase();
  typedInSelect.set(el, { text: typed, at: now });
  const option = [...el.options].find((o) => o.text.trim().toLowerCase().startsWith(typed));
  if (!option || option.selected) return;
  el.value = option.value;
  changed(el, "change");
}

export function useScanner(hooks: ScannerHooks) {
  const current = useRef(hooks);
  current.current = hooks;

  useLayoutEffect(() => {
    const detector = new ScanDetector(current.current.setup);
    // Where the held keys were aimed, and the last text typed there.
    let aimedAt: Element | null = null;
    let typed: Typed | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;

    const apply = (out: Outcome[]) => {
      for (const o of out) {
        if (o.kind === "text") typed = typeInto(aimedAt, o.text);
        else if (o.kind === "retract") untype(typed);
        else if (o.code !== "") current.current.onScan(o.code);
      }
    };
    const wait = () => {
      clearTimeout(timer);
      if (!detector.holding) return;
      timer = setTimeout(
        () => {
          apply(detector.expire(performance.now()));
          wait();
        },
        Math.max(0, detector.deadline - performance.now()) + 5,
      );
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.isComposing) return;
      detector.configure(current.current.setup);
      const wasHolding = detector.holding;
      const v = detector.feed({ key: e.key, time: e.timeStamp, read: performance.now(), ctrl: e.ctrlKey, alt: e.altKey, meta: e.metaKey, acts: current.current.acts(e) });
      apply(v.out);
      const resumed = v.out.some((o) => o.kind === "retract");
      if (detector.holding && !resumed && (!wasHolding || v.out.length > 0)) aimedAt = e.target instanceof Element ? e.target : document.activeElement;
      if (v.block) {
        e.preventDefault();
        e.stopImmediatePropagation();
      }
      wait();
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      clearTimeout(timer);
    };
  }, []);
}
