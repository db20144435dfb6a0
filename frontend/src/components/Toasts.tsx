import { useEffect, useState } from "preact/hooks";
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

type Show = (kind: ToastKind, text: string, action?: ToastAction) => void;

// A screen's toasts: `show` from anywhere in the screen, drawn by its ToastStack. The list lives
// outside the screen's state, so a toast coming or going redraws the stack alone, not the screen
// around it (on the cashier screen, every scan brings one and every toast expires on its own).
export interface Toasts {
  show: Show;
  dismiss: (id: number) => void;
  list: () => Toast[];
  // Calls `fn` with each new list; answers the function that stops it.
  watch: (fn: (list: Toast[]) => void) => () => void;
}

// Short-lived notices; each expires on its own timer (longer when it offers an action), and the
// timers stop when the owning screen goes away. The object and its functions stay the same for the
// screen's life.
export function useToasts(lifetimeMs = 2500): Toasts {
  const [state] = useState(() => {
    let list: Toast[] = [];
    let next = 1;
    const watchers = new Set<(list: Toast[]) => void>();
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const change = (f: (l: Toast[]) => Toast[]) => {
      list = f(list);
      watchers.forEach((w) => w(list));
    };
    const dismiss = (id: number) => change((l) => l.filter((x) => x.id !== id));
    const toasts: Toasts = {
      show: (kind, text, action) => {
        const id = next++;
        change((l) => [...l, { id, kind, text, action }]);
        const h = setTimeout(
          () => {
            timers.delete(h);
            dismiss(id);
          },
          action ? ACTION_LIFETIME_MS : lifetimeMs,
        );
        timers.add(h);
      },
      dismiss,
      list: () => list,
      watch: (fn) => {
        watchers.add(fn);
        return () => watchers.delete(fn);
      },
    };
    return { toasts, stop: () => timers.forEach(clearTimeout) };
  });
  useEffect(() => state.stop, [state]);
  return state.toasts;
}

const ICON = { success: CheckCircle2, error: AlertCircle, info: Info } as const;

// Each toast: a coloured bar, an icon and the text in the label style (green, red or amber). With
// `max`, only the newest that many are shown (the others still expire on their own timers).
export function ToastStack({ toasts, max }: { toasts: Toasts; max?: number }) {
  const [all, setAll] = useState(toasts.list);
  useEffect(() => {
    setAll(toasts.list());
    return toasts.watch(setAll);
  }, [toasts]);
  const shown = max !== undefined && all.length > max ? all.slice(all.length - max) : all;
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
                  toasts.dismiss(t.id);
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
