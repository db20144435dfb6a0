import { useEffect, useState } from "preact/hooks";
import { maskTanggal, readTanggal, tanggalMessage, tanggalText, TANGGAL_PLACEHOLDER } from "./tanggal";
import "./forms.css";

export interface DateFieldProps {
  // The date, YYYY-MM-DD, or empty.
  value: string;
  // The date typed, or "" while the text is no (allowed) date; `whole`: the text is empty or a
  // whole, allowed date (false while it is unfinished or impossible).
  onChange: (iso: string, whole: boolean) => void;
  // The earliest date allowed, YYYY-MM-DD.
  min?: string;
  label: string;
  disabled?: boolean;
  class?: string;
}

// A date typed as DD/MM/YYYY whatever the browser's language: the slashes come by themselves, a
// date that does not exist or lies before `min` is named in place at once, an unfinished one once
// the field is left. The owner hears the date only while it is a whole, allowed one.
export function DateField({ value, onChange, min, label, disabled, class: cls = "" }: DateFieldProps) {
  const [text, setText] = useState(() => tanggalText(value));
  const [left, setLeft] = useState(false);
  const reading = readTanggal(text, min);

  // A date set from outside (a default) shows, unless it is what the text already says.
  useEffect(() => {
    setText((t) => {
      const r = readTanggal(t, min);
      return r.kind === "date" && r.iso === value ? t : value === "" && r.kind !== "date" ? t : tanggalText(value);
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);

  const message = tanggalMessage(reading, left);
  return (
    <span class={`date-field ${cls}`}>
      <input
        class={`input num ${message ? "invalid" : ""}`}
        inputMode="numeric"
        placeholder={TANGGAL_PLACEHOLDER}
        aria-label={label}
        aria-invalid={message !== ""}
        disabled={disabled}
        value={text}
        maxLength={10}
        onInput={(e) => {
          const el = e.currentTarget;
          const deleting = (e as InputEvent).inputType?.startsWith("delete") ?? false;
          const shown = maskTanggal(el.value, deleting);
          el.value = shown;
          setText(shown);
          setLeft(false);
          const r = readTanggal(shown, min);
          onChange(r.kind === "date" ? r.iso : "", r.kind === "date" || r.kind === "empty");
        }}
        onBlur={() => setLeft(true)}
      />
      {message ? (
        <span class="date-msg" role="alert">
          {message}
        </span>
      ) : null}
    </span>
  );
}
