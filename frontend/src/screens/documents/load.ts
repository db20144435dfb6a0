import { useRef, useState } from "preact/hooks";
import { useAlive, useDebouncedEffect } from "../../components/hooks";

// A list loaded `delayMs` after opening and after the last change of `deps`; the refresh button
// loads at once. A failed load leaves the previous rows; answers of older loads are dropped.
export function useLoad<T>(fn: () => Promise<T>, deps: unknown[], delayMs = 300) {
  const [data, setData] = useState<T | null>(null);
  const [loading, setLoading] = useState(false);
  const seq = useRef(0);
  const alive = useAlive();
  const reload = () => {
    const my = ++seq.current;
    setLoading(true);
    fn()
      .then((d) => {
        if (alive.current && my === seq.current) setData(d);
      })
      .catch(() => {})
      .finally(() => {
        if (alive.current && my === seq.current) setLoading(false);
      });
  };
  useDebouncedEffect(reload, delayMs, deps);
  return { data, loading, reload };
}
