// The program's operations, typed: the only way screens reach the back end.
//
//   import { api, errorText, type Product } from "../../api";
//   const found = await api.FindExact(code);          // Product | null
//   await api.SaveProduct(row);                       // rejects with the program's own error text
//
// The types come from ./generated.ts, which the build writes from the C++ record declarations and
// the operation table (kel_tsgen): a key renamed or an argument changed in the program fails the
// page's type check. Arguments are positional, in the order of the operation's C++ parameters.
import { app } from "../bridge";
import type { Operations } from "./generated";

export type * from "./generated";
export { AnswerError, errorText, insideShell, onAccessRefused, runtimeMode } from "../bridge";

// Bound to the transport on first use (the desktop window's message handler or the serving
// program's HTTP door), so importing this module touches nothing.
export const api: Operations = new Proxy({} as Operations, {
  get: (_target, name) => (typeof name === "string" ? app()[name] : undefined),
});
