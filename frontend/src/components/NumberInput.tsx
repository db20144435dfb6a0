import { useState } from "preact/hooks";
import { decimalOnly, decimalValue, digitsOnly, digitsValue, numberText } from "./numberInput";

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

// A number field that drops whatever is not part of a number as it is typed, and shows 0 as empty.
export function NumberInput({ value, onChange, decimal = false, id, placeholder, disabled, class: cls = "" }: NumberInputProps) {
  // A decimal field keeps its own text while it is typed, so "2," is not cut back to "2".
  const [text, setText] = useState<string | null>(null);
  const shown = text !== null && decimalValue(text) === value ? text : numberText(value);
  return (
    <input
      id={id}
      class={`input num ${cls}`}
      inputMode={decimal ? "decimal" : "numeric"}
      placeholder={placeholder}
      disabled={disabled}
      value={shown}
      onBlur={() => setText(null)}
      onInput={(e) => {
        const el = e.currentTarget;
        const kept = decimal ? decimalOnly(el.value) : digitsOnly(el.value);
        if (el.value !== kept) el.value = kept;
        if (decimal) setText(kept);
        onChange(decimal ? decimalValue(kept) : digitsValue(kept));
      }}
    />
  );
}
