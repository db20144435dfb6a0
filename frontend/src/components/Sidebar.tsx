import { ChevronDown, ChevronLeft, ChevronRight, ShieldCheck } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { NAV, readFolded, toggleFold, unfoldFor, writeFolded, type Folded, type KV, type NavKey } from "../nav";
import type { Session } from "../frame";
import { ShopMark } from "./ShopMark";

function storage(): KV | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export interface SidebarProps {
  view: NavKey;
  session: Session;
  collapsed: boolean;
  onToggle: () => void;
  navigate: (key: NavKey) => void;
}

export function Sidebar({ view, session, collapsed, onToggle, navigate }: SidebarProps) {
  const [folded, setFolded] = useState<Folded>(() => readFolded(storage()));

  // Arriving at a view whose group is folded opens that group (and remembers it open).
  useEffect(() => {
    setFolded((f) => {
      const next = unfoldFor(f, view);
      if (next !== f) writeFolded(storage(), next);
      return next;
    });
  }, [view]);

  const flip = (group: string) => {
    setFolded((f) => {
      const next = toggleFold(f, group);
      writeFolded(storage(), next);
      return next;
    });
  };

  return (
    <aside class={`sidebar ${collapsed ? "collapsed" : ""}`} aria-label="Navigasi">
      <div class="sb-brand">
        <ShopMark />
        {collapsed ? null : (
          <div style="min-width:0">
            <div class="name">{session.namaToko}</div>
            <div class="caption label">Point of Sale</div>
          </div>
        )}
      </div>
      <nav class="sb-nav">
        {NAV.map((g, gi) => {
          const isFolded = !collapsed && !!folded[g.label];
          return (
            <div key={g.label} class="sb-section" data-group={g.label}>
              {collapsed ? (
                gi > 0 ? <div class="sb-rule" /> : null
              ) : (
                <button
                  class="sb-group label"
                  title={(isFolded ? "Buka " : "Lipat ") + g.label}
                  aria-expanded={!isFolded}
                  onClick={() => flip(g.label)}
                >
                  {isFolded ? <ChevronRight size={12} /> : <ChevronDown size={12} />}
                  <span>{g.label}</span>
                  <span class="count">{g.items.length}</span>
                </button>
              )}
              {isFolded
                ? null
                : g.items.map((it) => {
                    const Icon = it.icon;
                    return (
                      <button
                        key={it.key}
                        class={`sb-item ${view === it.key ? "active" : ""}`}
                        data-key={it.key}
                        title={collapsed ? it.label : undefined}
                        aria-label={it.label}
                        aria-current={view === it.key ? "page" : undefined}
                        onClick={() => navigate(it.key)}
                      >
                        <Icon size={17} />
                        {collapsed ? null : <span>{it.label}</span>}
                      </button>
                    );
                  })}
            </div>
          );
        })}
      </nav>
      <div class="sb-foot">
        <ShieldCheck size={18} color="#3DDC84" />
        {collapsed ? null : (
          <div style="min-width:0">
            <div class="runtime label">C++ · WebKit · MySQL</div>
            <div class="who">
              {session.kasir} · Shift {session.shift}
            </div>
          </div>
        )}
      </div>
      <button
        class="sb-toggle"
        title={collapsed ? "Lebarkan menu" : "Ciutkan menu"}
        aria-label={collapsed ? "Lebarkan menu" : "Ciutkan menu"}
        onClick={onToggle}
      >
        {collapsed ? <ChevronRight size={14} /> : <ChevronLeft size={14} />}
      </button>
    </aside>
  );
}
