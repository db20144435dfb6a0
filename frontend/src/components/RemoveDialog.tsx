import type { ComponentChildren } from "preact";
import { Modal } from "./Modal";
import "./forms.css";

export interface RemoveDialogProps {
  title: string;
  text: ComponentChildren;
  // A smaller second line under the text.
  note?: ComponentChildren;
  actionLabel: string;
  busy?: boolean;
  onConfirm: () => void;
  onClose: () => void;
}

// The question before a record is removed or deactivated: one sentence, "Batal" and a red button.
export function RemoveDialog({ title, text, note, actionLabel, busy = false, onConfirm, onClose }: RemoveDialogProps) {
  return (
    <Modal
      title={title}
      size="narrow"
      onClose={onClose}
      footer={
        <>
          <button type="button" class="btn" onClick={onClose}>
            Batal
          </button>
          <button type="button" class="btn danger" disabled={busy} onClick={onConfirm}>
            {actionLabel}
          </button>
        </>
      }
    >
      <p class="remove-text">{text}</p>
      {note ? <p class="remove-note">{note}</p> : null}
    </Modal>
  );
}
