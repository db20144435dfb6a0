import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { MapPin } from "lucide-preact";
import { createPortal } from "preact/compat";
import { filterEntries, levelName, pickerEmptyText, pickerEntries, pickerPlacement, type Placement, type RegionLike } from "./wilayah";

export interface RegionPickerProps<R extends RegionLike> {
  regions: R[];
  // The chosen region's code; empty for none.
  value: string;
  onChange: (kode: string) => void;
}

// The customer form's region field: shows the chosen region while closed; focusing it opens a
// floating list of every region that typing filters. While the list is open it keeps Escape to
// itself (closing only the list, not the dialog around it).
export function RegionPicker<R extends RegionLike>({ regions, value, onChange }: RegionPickerProps<R>) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [hi, setHi] = useState(0);
  const [place, setPlace] = useState<Placement | null>(null);
  const input = useRef<HTMLInputElement>(null);

  const entries = useMemo(() => pickerEntries(regions), [regions]);
  const shown = useMemo(() => filterEntries(entries, query), [entries, query]);
  const chosen = entries.find((e) => e.region.kode === value);
  const closedText = chosen ? chosen.label : value;

  const close = () => {
    setOpen(false);
    setQuery("");
  };
  const reopen = () => {
    setQuery("");
    setOpen(true);
  };
  const choose = (kode: string) => {
    onChange(kode);
    close();
  };

  // Placement follows the field while the list is open: on opening, on scrolling anything and on
  // resizing the window.
  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      const r = input.current?.getBoundingClientRect();
      if (r) setPlace(pickerPlacement(r, window.innerHeight));
    };
    place();
    window.addEventListener("scroll", place, true);
    window.addEventListener("resize", place);
    return () => {
      window.removeEventListener("scroll", place, true);
      window.removeEventListener("resize", place);
    };
  }, [open]);

  useEffect(() => setHi(0), [query]);

  const onKey = (e: KeyboardEvent) => {
    if (!open) return;
    if (e.key === "Escape") {
      e.preventDefault();
      close();
    } else if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      const n = shown.length;
      if (n) setHi((h) => (h + (e.key === "ArrowDown" ? 1 : n - 1)) % n);
    } else if (e.key === "Enter") {
      e.preventDefault();
      if (shown[hi]) choose(shown[hi].region.kode);
    }
  };

  const list = (at: Placement) => (
    <div
      class={`region-list ${at.up ? "up" : ""}`}
      role="listbox"
      // The list keeps the focus in the field: pressing on it (its scrollbar too) takes nothing.
      onMouseDown={(ev) => ev.preventDefault()}
      style={{ left: `${at.left}px`, top: `${at.top}px`, width: `${at.width}px`, height: `${at.height}px` }}
    >
      {shown.length === 0 ? (
        <div class="region-empty">{pickerEmptyText(entries.length)}</div>
      ) : (
        shown.map((e, i) => (
          <div
            key={e.region.kode}
            role="option"
            aria-selected={e.region.kode === value}
            class={`region-entry ${e.region.kode === value ? "chosen" : ""} ${i === hi ? "hi" : ""}`}
            onMouseEnter={() => setHi(i)}
            onClick={() => choose(e.region.kode)}
          >
            <MapPin size={13} />
            <span class="label-text">{e.label}</span>
            <span class="level">{levelName(e.region.level)}</span>
          </div>
        ))
      )}
    </div>
  );

  return (
    <div class="region-picker" data-own-escape={open ? "" : undefined}>
      <div class="region-field">
        <input
          ref={input}
          class="input"
          aria-label="Wilayah"
          autocomplete="off"
          value={open ? query : closedText}
          placeholder={open ? "Ketik nama atau kode wilayah..." : ""}
          onFocus={reopen}
          onClick={() => open || reopen()}
          // Leaving the field (a click anywhere else, Tab) closes the list; the list itself keeps
          // the focus in the field.
          onBlur={close}
          onInput={(e) => {
            setQuery(e.currentTarget.value);
            setOpen(true);
          }}
          onKeyDown={onKey}
        />
        {value ? (
          <button type="button" class="btn" title="Kosongkan" onClick={() => choose("")}>
            Bersihkan
          </button>
        ) : null}
      </div>
      {!open && !value ? (
        <div class="field-note">Kosongkan saja kalau pelanggan belum punya wilayah — tetap masuk laporan sebagai “Tidak Ditentukan”.</div>
      ) : null}
      {/* The list lives at the end of the page, over the dialog, so no scrolling box clips it. */}
      {open && place ? createPortal(list(place), document.body) : null}
    </div>
  );
}
