// The program's operations, typed: the only way screens reach the back end.
//
//   import { api, errorText, type Product } from "../../api";
//   const found = await api.FindExact(code);          // Product | null
//   await api.SaveProduct(row);                       // rejects with the program's own error text
//
// The types come from ./generated.ts, which the build writes from the C++ record declarations and
// the operation table (kel_tsgen): a key renamed or an argument changed in the program fails the
// page's type check. Arguments come in the order of the operation's C++ parameters, under the names
// its row in the operation table gives them; closed sets of texts are unions, and the values the
// program fixes (limits, the rupiah a point is worth) are constants of the same module.
import { app } from "../bridge";
import type { Operations } from "./generated";

export * from "./generated";
export { AnswerError, errorText, insideShell, onAccessRefused, runtimeMode } from "../bridge";

// A text as one of a closed set's values (a <select>'s value, say); the set's first value when it is
// none of them.
export function oneOf<T extends string>(set: readonly [T, ...T[]], text: string): T {
  return (set as readonly string[]).includes(text) ? (text as T) : set[0];
}

// Bound to the transport on first use (the desktop window's message handler or the serving
// program's HTTP door), so importing this module touches nothing.
export const api: Operations = new Proxy({} as Operations, {
  get: (_target, name) => (typeof name === "string" ? app()[name] : undefined),
});
