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
