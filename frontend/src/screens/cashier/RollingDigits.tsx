// The amount in large digits; a character that changes rolls in from above (the key of each
// character is its place from the right and its value, so only changed places are redrawn). The
// number of characters sizes the digits so that a long amount still fits its box.
export function RollingDigits({ text }: { text: string }) {
  const chars = [...text];
  return (
    <span class="digits" data-testid="amount" aria-label={text} style={{ "--chars": chars.length }}>
      {chars.map((ch, i) => (
        <span key={`${chars.length - i}:${ch}`}>{ch}</span>
      ))}
    </span>
  );
}
