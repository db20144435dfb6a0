import { Save } from "lucide-preact";
import type { ComponentChildren } from "preact";
import { Banner, type Msg } from "./Banner";
import type { IconType } from "../nav";

// A settings screen: a title bar (icon and title) over one column of panels.
export function SettingsPage({ icon: Icon, title, wide = false, children }: { icon: IconType; title: string; wide?: boolean; children: ComponentChildren }) {
  return (
    <div class="settings-page">
      <div class={`settings-column ${wide ? "wide" : ""}`}>
        <h1 class="settings-title">
          <Icon size={20} class="amber" /> {title}
        </h1>
        {children}
      </div>
    </div>
  );
}

export interface PanelProps {
  title: ComponentChildren;
  icon?: IconType;
  // Small text at the right of the title.
  hint?: ComponentChildren;
  tone?: "danger" | "green";
  class?: string;
  testId?: string;
  children: ComponentChildren;
}

export function Panel({ title, icon: Icon, hint, tone, class: cls = "", testId, children }: PanelProps) {
  return (
    <section class={`settings-panel ${tone ?? ""} ${cls}`} data-testid={testId}>
      <div class="settings-panel-head label">
        {Icon && <Icon size={14} />}
        <span>{title}</span>
        {hint !== undefined && <span class="settings-panel-hint">{hint}</span>}
      </div>
      <div class="settings-panel-body">{children}</div>
    </section>
  );
}

// A captioned form line; the caption labels the control inside.
export function Field({ label, full = false, children }: { label: ComponentChildren; full?: boolean; children: ComponentChildren }) {
  return (
    <label class={`settings-field ${full ? "full" : ""}`}>
      <span class="label">{label}</span>
      {children}
    </label>
  );
}

// A form's "Simpan" button (other actions may follow it) with the outcome of the last action below.
export function SaveBar({ disabled, onSave, msg, children }: { disabled: boolean; onSave: () => void; msg: Msg | null; children?: ComponentChildren }) {
  return (
    <>
      <div class="settings-actions">
        <button class="btn primary" disabled={disabled} onClick={onSave}>
          <Save size={14} /> Simpan
        </button>
        {children}
      </div>
      <Banner msg={msg} />
    </>
  );
}
