import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { X } from "lucide-preact";
import { focusNow, useTabTrap } from "./focus";

export interface ModalProps {
  title: ComponentChildren;
  subtitle?: ComponentChildren;
  onClose: () => void;
  footer?: ComponentChildren;
  size?: "narrow" | "normal" | "wide";
  children?: ComponentChildren;
}

// Centred panel over a dimmed backdrop. Escape is taken at window level before the screen's own
// key handlers (capture phase) and kept from reaching them, from the moment the modal is drawn (a
// key pressed right after opening reaches it); a click on the backdrop closes too. The dialog opens
// with the focus on its first field. Tab and Shift+Tab stay inside the dialog.
export function Modal({ title, subtitle, onClose, footer, size = "normal", children }: ModalProps) {
  const close = useRef(onClose);
  close.current = onClose;
  const panel = useRef<HTMLDivElement>(null);
  useTabTrap(panel);
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      // A question asked over a dialog (drawn after it) takes Escape first; the dialog under it stays.
      const dialogs = document.querySelectorAll('[aria-modal="true"]');
      if (panel.current && dialogs[dialogs.length - 1] !== panel.current) return;
      // A field inside the dialog with an open list of its own (marked data-own-escape) closes
      // that list first; the dialog stays.
      if (e.target instanceof Element && e.target.closest("[data-own-escape]")) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      close.current();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);
  useFirstField(panel);
  return (
    <div
      class="modal-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div ref={panel} class={`modal ${size === "normal" ? "" : size}`} role="dialog" aria-modal="true">
        <div class="modal-head">
          <div>
            <div class="title label">{title}</div>
            {subtitle ? <div class="subtitle">{subtitle}</div> : null}
          </div>
          <button class="btn icon" aria-label="Tutup" title="Tutup" onClick={onClose}>
            <X size={15} />
          </button>
        </div>
        <div class="modal-body">{children}</div>
        {footer ? <div class="modal-foot">{footer}</div> : null}
      </div>
    </div>
  );
}

// The first field of a dialog's body (else its first footer button) takes the focus when the dialog
// opens, so what is typed lands in the dialog rather than in the screen behind it; unless something
// inside the dialog took the focus already (a dialog that focuses a field of its own). When the
// dialog closes and the focus was left nowhere, it goes back to where it was before.
const FIRST_FIELD =
  ".modal-body input:not([disabled]):not([readonly]):not([type=hidden]), .modal-body select:not([disabled]), .modal-body textarea:not([disabled])";

function useFirstField(panel: { current: HTMLElement | null }) {
  useLayoutEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const root = panel.current;
    let cancel = () => {};
    if (root && !root.contains(document.activeElement)) {
      cancel = focusNow(root.querySelector<HTMLElement>(FIRST_FIELD) ?? root.querySelector<HTMLElement>(".modal-foot button:not([disabled])"));
    }
    return () => {
      cancel();
      setTimeout(() => {
        const now = document.activeElement;
        if (before && before.isConnected && (now === null || now === document.body)) before.focus();
      }, 0);
    };
  }, [panel]);
}
