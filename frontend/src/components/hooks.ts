import { useEffect, useRef, useState } from "preact/hooks";

// The current time, redrawn every second while the component is shown.
export function useNow(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const h = setInterval(() => setNow(new Date()), 1000);
    return () => clearInterval(h);
  }, []);
  return now;
}

// Runs `fn` `delayMs` after the last change of `deps` (and once after opening); the pending run is
// cancelled when the screen goes away.
export function useDebouncedEffect(fn: () => void, delayMs: number, deps: unknown[]) {
  const ref = useRef(fn);
  ref.current = fn;
  useEffect(() => {
    const h = setTimeout(() => ref.current(), delayMs);
    return () => clearTimeout(h);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
}

// False once the component is gone, so late answers can be dropped.
export function useAlive() {
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  return alive;
}
