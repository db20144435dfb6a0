import { useLayoutEffect, useRef } from "preact/hooks";
import { KeyHints } from "./KeyHints";
import { Modal } from "./Modal";

export interface ConfirmProps {
  title: string;
  message: string;
  confirmLabel?: string;
  danger?: boolean;
  onConfirm: () => void;
  onClose: () => void;
}

// Yes/no question in a narrow modal: Enter confirms; Escape, the backdrop and "Kembali" close it.
export function Confirm({ title, message, confirmLabel = "Ya", danger = false, onConfirm, onClose }: ConfirmProps) {
  const confirm = useRef(onConfirm);
  confirm.current = onConfirm;
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Enter") return;
      e.preventDefault();
      e.stopImmediatePropagation();
      confirm.current();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);
  return (
    <Modal
      title={title}
      size="narrow"
      onClose={onClose}
      footer={
        <>
          <button class="btn" onClick={onClose}>
            Kembali
          </button>
          <button class={`btn ${danger ? "danger" : "primary"}`} onClick={onConfirm}>
            {confirmLabel}
          </button>
        </>
      }
    >
      <div class={`confirm-title ${danger ? "danger" : ""}`}>{title.toUpperCase()}</div>
      <div>{message}</div>
      <KeyHints
        hints={[
          { k: "Enter", label: confirmLabel, tone: danger ? "red" : "amber" },
          { k: "Esc", label: "Tidak" },
        ]}
      />
    </Modal>
  );
}
