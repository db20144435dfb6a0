import { LayoutDashboard } from "lucide-preact";
import { Clock } from "../components/PageHeader";
import { KeyCap } from "../components/KeyCap";
import { useFrame } from "../frame";
import { Placeholder } from "./Placeholder";

// The cashier view draws its own header; until the cashier screen exists it holds the header and a
// placeholder body.
export function KasirPlaceholder() {
  const { session, navigate } = useFrame();
  return (
    <div style="display:flex;flex-direction:column;height:100%">
      <header class="cashier-head">
        <button class="btn" onClick={() => navigate("menu")}>
          <LayoutDashboard size={14} /> Menu
        </button>
        <span class="shop">{session.namaToko}</span>
        <span class="muted">
          {session.kasir} · Shift {session.shift}
        </span>
        <div class="right">
          <span class="muted">
            <KeyCap k="F10" tone="amber" /> Menu
          </span>
          <Clock />
        </div>
      </header>
      <div style="flex:1;min-height:0">
        <Placeholder view="kasir" />
      </div>
    </div>
  );
}
