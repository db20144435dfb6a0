import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { AlertCircle, CheckCircle2, Info } from "lucide-preact";

export type ToastKind = "success" | "error" | "info";

// A button on a toast; pressing it runs `run` and closes the toast.
export interface ToastAction {
  label: string;
  run: () => void;
}

export interface Toast {
  id: number;
  kind: ToastKind;
  text: string;
  action?: ToastAction;
}

// A toast with an action stays this long, so there is time to press it.
const ACTION_LIFETIME_MS = 15000;

// Short-lived notices at the bottom left; each expires on its own timer (longer when it offers an
// action), and the timers stop when the owning screen goes away.
export function useToasts(lifetimeMs = 2500) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const next = useRef(1);
  useEffect(() => () => timers.current.forEach(clearTimeout), []);
  const dismiss = useCallback((id: number) => setToasts((t) => t.filter((x) => x.id !== id)), []);
  const show = useCallback(
    (kind: ToastKind, text: string, action?: ToastAction) => {
      const id = next.current++;
      setToasts((t) => [...t, { id, kind, text, action }]);
      const h = setTimeout(
        () => {
          timers.current.delete(h);
          dismiss(id);
        },
        action ? ACTION_LIFETIME_MS : lifetimeMs,
      );
      timers.current.add(h);
    },
    [lifetimeMs, dismiss],
  );
  return { toasts, show, dismiss };
}

const ICON = { success: CheckCircle2, error: AlertCircle, info: Info } as const;

// Each toast: a coloured bar, an icon and the text in the label style (green, red or amber). With
// `max`, only the newest that many are shown (the others still expire on their own timers).
export function ToastStack({ toasts, onDismiss, max }: { toasts: Toast[]; onDismiss?: (id: number) => void; max?: number }) {
  const shown = max !== undefined && toasts.length > max ? toasts.slice(toasts.length - max) : toasts;
  return (
    <div class="toasts" aria-live="polite">
      {shown.map((t) => {
        const Icon = ICON[t.kind];
        return (
          <div key={t.id} class={`toast ${t.kind}`} role={t.kind === "error" ? "alert" : "status"}>
            <span class="bar" />
            <Icon size={15} />
            <span class="label text">{t.text}</span>
            {t.action && (
              <button
                class="btn toast-action"
                onClick={() => {
                  onDismiss?.(t.id);
                  t.action?.run();
                }}
              >
                {t.action.label}
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
}
