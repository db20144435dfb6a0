import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import { decimalOnly, decimalValue, digitsOnly, digitsValue, numberText, refusalText } from "./numberInput";
import "./numberField.css";

// What a number field refused of what was typed into it, shown under the field until the focus
// leaves (so "-2" typed reads "2" with the reason beside it).
export function useRefusal() {
  const [why, setWhy] = useState<string | null>(null);
  return {
    why,
    check: (typed: string) => {
      const now = refusalText(typed);
      if (now) setWhy(now);
    },
    clear: () => setWhy(null),
  };
}

// A number field's frame: the field, and under it the note saying what it refused.
export function RefusalFrame({ why, children }: { why: string | null; children: ComponentChildren }) {
  return (
    <span class={`num-field ${why ? "refused" : ""}`}>
      {children}
      {why ? (
        <span class="field-refusal" role="alert">
          {why}
        </span>
      ) : null}
    </span>
  );
}

export interface NumberInputProps {
  value: number;
  onChange: (value: number) => void;
  // Allow a fraction (percentages, multipliers); otherwise only digits are kept.
  decimal?: boolean;
  id?: string;
  placeholder?: string;
  disabled?: boolean;
  class?: string;
}

// A number field that drops whatever is not part of a number as it is typed, says so under the
// field (a minus sign, letters), and shows 0 as empty.
export function NumberInput({ value, onChange, decimal = false, id, placeholder, disabled, class: cls = "" }: NumberInputProps) {
  // A decimal field keeps its own text while it is typed, so "2," is not cut back to "2".
  const [text, setText] = useState<string | null>(null);
  const refusal = useRefusal();
  const shown = text !== null && decimalValue(text) === value ? text : numberText(value);
  return (
    <RefusalFrame why={refusal.why}>
      <input
        id={id}
        class={`input num ${cls}`}
        inputMode={decimal ? "decimal" : "numeric"}
        placeholder={placeholder}
        disabled={disabled}
        aria-invalid={refusal.why ? "true" : undefined}
        value={shown}
        onBlur={() => {
          setText(null);
          refusal.clear();
        }}
        onInput={(e) => {
          const el = e.currentTarget;
          refusal.check(el.value);
          const kept = decimal ? decimalOnly(el.value) : digitsOnly(el.value);
          if (el.value !== kept) el.value = kept;
          if (decimal) setText(kept);
          onChange(decimal ? decimalValue(kept) : digitsValue(kept));
        }}
      />
    </RefusalFrame>
  );
}
