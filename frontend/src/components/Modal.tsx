import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { X } from "lucide-preact";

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
// key pressed right after opening reaches it); a click on the backdrop closes too.
export function Modal({ title, subtitle, onClose, footer, size = "normal", children }: ModalProps) {
  const close = useRef(onClose);
  close.current = onClose;
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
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
  return (
    <div
      class="modal-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div class={`modal ${size === "normal" ? "" : size}`} role="dialog" aria-modal="true">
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
