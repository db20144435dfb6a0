import { RefusalFrame, useRefusal } from "./NumberInput";

export interface DigitsInputProps {
  value: string;
  onDigits: (digits: string) => void;
  placeholder?: string;
  label?: string;
  class?: string;
  onBlur?: (e: FocusEvent) => void;
  onKeyDown?: (e: KeyboardEvent) => void;
}

// A text field that keeps only digits: anything else is dropped as it is typed, and a note under
// the field says what was refused (a minus sign, letters).
export function DigitsInput({ value, onDigits, placeholder, label, class: cls = "", onBlur, onKeyDown }: DigitsInputProps) {
  const refusal = useRefusal();
  return (
    <RefusalFrame why={refusal.why}>
      <input
        class={`input num ${cls}`}
        inputMode="numeric"
        placeholder={placeholder}
        aria-label={label ?? placeholder}
        aria-invalid={refusal.why ? "true" : undefined}
        value={value}
        onBlur={(e) => {
          refusal.clear();
          onBlur?.(e);
        }}
        onKeyDown={onKeyDown}
        onInput={(e) => {
          const el = e.currentTarget;
          refusal.check(el.value);
          const digits = el.value.replace(/\D+/g, "");
          // The state may not change (a letter typed into "12"), so the field is corrected here too.
          if (digits !== el.value) el.value = digits;
          onDigits(digits);
        }}
      />
    </RefusalFrame>
  );
}
