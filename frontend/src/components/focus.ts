import type { RefObject } from "preact";
import { useLayoutEffect } from "preact/hooks";

// Focuses an element (and selects an input's text) as soon as it is drawn, so a key pressed right
// after it appeared lands in it. WebKit, the desktop window's engine, does not focus an element
// that has not been laid out yet: when the first try did not take, it tries again on the next
// frame. Answers the function that cancels the second try.
export function focusNow(el: HTMLElement | null, select = false): () => void {
  if (!el) return () => {};
  const go = () => {
    el.focus();
    if (select && el instanceof HTMLInputElement) el.select();
  };
  go();
  if (document.activeElement === el) return () => {};
  const h = requestAnimationFrame(go);
  return () => cancelAnimationFrame(h);
}

// The element of `ref` takes the focus when the component opens.
export function useFocusOnOpen(ref: RefObject<HTMLElement | null>, select = false) {
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => focusNow(ref.current, select), []);
}

const FOCUSABLE = 'button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])';

// The elements inside `root` that Tab can reach, in document order.
export function tabStops(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) => !(el as HTMLButtonElement).disabled && el.tabIndex >= 0 && el.getClientRects().length > 0 && !(el instanceof HTMLInputElement && el.type === "hidden"),
  );
}

// Tab and Shift+Tab go round the elements of the dialog in `ref` and never leave it, while it is the
// topmost dialog on the page; a Tab with the focus outside it brings the focus in.
export function useTabTrap(ref: RefObject<HTMLElement | null>) {
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const dialog = ref.current;
      if (e.key !== "Tab" || !dialog || e.defaultPrevented) return;
      const dialogs = document.querySelectorAll('[aria-modal="true"]');
      if (dialogs[dialogs.length - 1] !== dialog) return;
      const stops = tabStops(dialog);
      const first = stops[0];
      const last = stops[stops.length - 1];
      const at = document.activeElement;
      let to: HTMLElement | undefined;
      if (!first || !last) to = undefined;
      else if (!(at instanceof Node) || !dialog.contains(at)) to = e.shiftKey ? last : first;
      else if (e.shiftKey && at === first) to = last;
      else if (!e.shiftKey && at === last) to = first;
      else return;
      e.preventDefault();
      to?.focus();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [ref]);
}
