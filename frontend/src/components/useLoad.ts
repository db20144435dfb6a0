import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { errorText } from "../api";

export interface Loaded<T> {
  // The last answer that arrived (kept when a later load fails); undefined until the first one.
  data: T | undefined;
  // A load is on its way.
  loading: boolean;
  // The program's own text of the last failed load; null once a load succeeds.
  error: string | null;
  // Loads again at once (the refresh button, after a save), without the debounce.
  reload: () => void;
}

export interface LoadOptions {
  // Wait this long after opening and after the last change of the dependencies before loading
  // (250 ms on the master-data screens, 300 ms on the transaction and report screens).
  debounceMs?: number;
  // Nothing is loaded while this holds (a filter is being typed and is no value yet): a pending
  // load is called off and answers on their way are dropped; the load runs once it no longer holds.
  paused?: boolean;
}

// Loads a screen's data through `load` when the screen opens and whenever `deps` change, like
// useEffect. Only the newest request counts: an answer that arrives after a newer request was
// made (or after the dependencies changed) is dropped, so a slow answer for old filter text never
// replaces a newer one; a screen that was left takes no answers, and its pending load is cancelled.
//
//   const sales = useLoad(() => api.ListSales(tanggal), [tanggal], { debounceMs: 300 });
//   sales.data ?? []   sales.loading   sales.error   sales.reload()
export function useLoad<T>(load: () => Promise<T>, deps: readonly unknown[], { debounceMs = 0, paused = false }: LoadOptions = {}): Loaded<T> {
  const [state, setState] = useState<{ data: T | undefined; loading: boolean; error: string | null }>({
    data: undefined,
    loading: false,
    error: null,
  });
  const loadRef = useRef(load);
  loadRef.current = load;
  // The number of the newest request; an answer carrying another number is dropped.
  const newest = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const run = useCallback(() => {
    clearTimeout(timer.current);
    const mine = ++newest.current;
    setState((s) => (s.loading ? s : { ...s, loading: true }));
    let answer: Promise<T>;
    try {
      answer = loadRef.current();
    } catch (e) {
      answer = Promise.reject(e instanceof Error ? e : new Error(errorText(e)));
    }
    answer.then(
      (data) => {
        if (mine === newest.current) setState({ data, loading: false, error: null });
      },
      (e: unknown) => {
        if (mine === newest.current) setState((s) => ({ ...s, loading: false, error: errorText(e) }));
      },
    );
  }, []);

  useEffect(() => {
    if (paused) {
      newest.current++;
      setState((s) => (s.loading ? { ...s, loading: false } : s));
      return;
    }
    if (debounceMs <= 0) {
      run();
      return;
    }
    // Requests already on their way answer for the old dependencies: they no longer count.
    newest.current++;
    timer.current = setTimeout(run, debounceMs);
    return () => clearTimeout(timer.current);
    // The caller's dependency list stands in for the loader's (the lint checks it at each call).
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, debounceMs, paused, run]);

  return { ...state, reload: paused ? () => {} : run };
}
