import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { AlertCircle, CheckCircle2, Info } from "lucide-preact";

export type ToastKind = "success" | "error" | "info";

export interface Toast {
  id: number;
  kind: ToastKind;
  text: string;
}

// Short-lived notices at the bottom left; each expires on its own timer, and the timers stop when
// the owning screen goes away.
export function useToasts(lifetimeMs = 2500) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const next = useRef(1);
  useEffect(() => () => timers.current.forEach(clearTimeout), []);
  const show = useCallback(
    (kind: ToastKind, text: string) => {
      const id = next.current++;
      setToasts((t) => [...t, { id, kind, text }]);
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

const ICON = { success: CheckCircle2, error: AlertCircle, info: Info } as const;

// Each toast: a coloured bar, an icon and the text in the label style (green, red or amber).
export function ToastStack({ toasts }: { toasts: Toast[] }) {
  return (
    <div class="toasts" aria-live="polite">
      {toasts.map((t) => {
        const Icon = ICON[t.kind];
        return (
          <div key={t.id} class={`toast ${t.kind}`} role={t.kind === "error" ? "alert" : "status"}>
            <span class="bar" />
            <Icon size={15} />
            <span class="label text">{t.text}</span>
          </div>
        );
      })}
    </div>
  );
}
