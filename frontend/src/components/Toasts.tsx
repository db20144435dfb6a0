import { useCallback, useEffect, useRef, useState } from "preact/hooks";

export interface Toast {
  id: number;
  ok: boolean;
  text: string;
}

// Short-lived messages at the bottom right; each expires on its own timer, and the timers stop
// when the owning screen goes away.
export function useToasts(lifetimeMs = 3000) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const next = useRef(1);
  useEffect(() => () => timers.current.forEach(clearTimeout), []);
  const show = useCallback(
    (ok: boolean, text: string) => {
      const id = next.current++;
      setToasts((t) => [...t, { id, ok, text }]);
      const h = setTimeout(() => {
        timers.current.delete(h);
        setToasts((t) => t.filter((x) => x.id !== id));
      }, lifetimeMs);
      timers.current.add(h);
    },
    [lifetimeMs],
  );
  return { toasts, show };
}

export function ToastStack({ toasts }: { toasts: Toast[] }) {
  return (
    <div class="toasts" aria-live="polite">
      {toasts.map((t) => (
        <div key={t.id} class={`toast ${t.ok ? "ok" : "fail"}`} role={t.ok ? "status" : "alert"}>
          {t.text}
        </div>
      ))}
    </div>
  );
}
