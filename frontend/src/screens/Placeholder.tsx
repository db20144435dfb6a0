import { itemFor, type NavKey } from "../nav";

// A screen that is not built yet: its title and description inside the frame.
export function Placeholder({ view }: { view: NavKey }) {
  const item = itemFor(view);
  const Icon = item.icon;
  return (
    <div class="placeholder scanlines" data-testid="placeholder">
      <div class="card">
        <div class="icon">
          <Icon size={26} />
        </div>
        <h2>{item.label}</h2>
        <p>{item.desc}</p>
        <p class="label" style="margin-top:16px">Layar ini sedang disiapkan</p>
      </div>
    </div>
  );
}
