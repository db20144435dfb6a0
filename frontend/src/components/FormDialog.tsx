import { cloneElement, isValidElement, type ComponentChildren } from "preact";
import { useId } from "preact/hooks";
import { Banner } from "./Banner";
import { Modal } from "./Modal";
import "./forms.css";

export interface FormDialogProps {
  title: ComponentChildren;
  subtitle?: ComponentChildren;
  saveLabel: string;
  // The save button stays disabled until the form's required fields are filled.
  ready: boolean;
  busy?: boolean;
  // The back end's refusal of the last save, shown above the fields.
  error?: string | null;
  onSave: () => void;
  onClose: () => void;
  size?: "narrow" | "normal" | "wide";
  children?: ComponentChildren;
}

// A record's form in a modal frame, with "Batal" (closes without saving) and the save button.
// Enter in a text field saves too, when the form is ready.
export function FormDialog({ title, subtitle, saveLabel, ready, busy = false, error, onSave, onClose, size, children }: FormDialogProps) {
  const canSave = ready && !busy;
  return (
    <Modal
      title={title}
      subtitle={subtitle}
      size={size}
      onClose={onClose}
      footer={
        <>
          <button type="button" class="btn" onClick={onClose}>
            Batal
          </button>
          <button type="submit" form="record-form" class="btn primary" disabled={!canSave}>
            {saveLabel}
          </button>
        </>
      }
    >
      {error ? <Banner msg={{ ok: false, text: error }} /> : null}
      <form
        id="record-form"
        class="form-grid"
        onSubmit={(e) => {
          e.preventDefault();
          if (canSave) onSave();
        }}
      >
        {children}
      </form>
    </Modal>
  );
}

export interface FieldProps {
  label: ComponentChildren;
  // Spans both columns of the form.
  wide?: boolean;
  note?: ComponentChildren;
  children?: ComponentChildren;
}

// One captioned field of a form; the caption labels the control (given as the only child).
export function Field({ label, wide = false, note, children }: FieldProps) {
  const id = useId();
  return (
    <div class={`field ${wide ? "wide" : ""}`}>
      <label class="field-label label" for={id}>
        {label}
      </label>
      {isValidElement(children) ? cloneElement(children, { id }) : children}
      {note ? <span class="field-note">{note}</span> : null}
    </div>
  );
}

export interface TextFieldProps {
  label: ComponentChildren;
  value: string;
  onInput: (text: string) => void;
  // Codes and phone numbers: set in the figures' font.
  num?: boolean;
  readOnly?: boolean;
  placeholder?: string;
  wide?: boolean;
  note?: ComponentChildren;
}

// A captioned one-line text field of a form.
export function TextField({ label, value, onInput, num = false, wide, note, ...input }: TextFieldProps) {
  return (
    <Field label={label} wide={wide} note={note}>
      <input class={`input ${num ? "num" : ""}`} value={value} onInput={(e) => onInput(e.currentTarget.value)} {...input} />
    </Field>
  );
}
