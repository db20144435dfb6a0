// The routing table: every navigation key has exactly one screen. Screens not built yet show a
// placeholder with their title inside the frame.
import type { JSX } from "preact";
import { KasirPlaceholder } from "./KasirPlaceholder";
import { Placeholder } from "./Placeholder";

export function screenFor(view: string): JSX.Element {
  switch (view) {
    case "kasir":
      return <KasirPlaceholder />;
    default:
      return <Placeholder view={view} />;
  }
}
