import { ChevronRight, Printer } from "lucide-preact";
import { fmtClock, fmtHeaderDate } from "../format";
import { groupOf, itemFor } from "../nav";
import type { Session } from "../frame";
import { useNow } from "./hooks";

export function Clock() {
  const now = useNow();
  return (
    <>
      <span class="clock num" data-testid="clock">
        {fmtClock(now)}
      </span>
      <span class="muted">{fmtHeaderDate(now)}</span>
    </>
  );
}

export function PageHeader({ view, session }: { view: string; session: Session }) {
  const item = itemFor(view);
  return (
    <header class="page-header">
      <span class="crumb-group label">{groupOf(view)}</span>
      <ChevronRight size={13} class="muted" />
      <span class="crumb-item">{item.label}</span>
      <div class="right">
        <span class="desc">{item.desc}</span>
        <span class="badge-ready label">
          <Printer size={12} /> Siap
        </span>
        <span class="who" data-testid="header-session">
          {session.kasir} · {session.shift}
        </span>
        <Clock />
      </div>
    </header>
  );
}
