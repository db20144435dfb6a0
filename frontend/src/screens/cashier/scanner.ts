// Telling a barcode scanner from a person. A keyboard-wedge scanner types its code as a burst of
// key presses far faster than anyone types, then its end key (Enter, Tab, CR+LF or nothing, as the
// scanner is set up). The cashier screen sees every key before anything else does: printable keys
// are held back until it is clear whether they are a burst; a burst that ends as a scan never
// reaches the focused field, button or selector, and its end key presses nothing. Keys typed by a
// person are handed on (typed into the field they were aimed at) as soon as the next key comes late
// enough, or the pause after them is long enough, to rule out a scan.
//
// Key times are the events' own time stamps (when the key was pressed), not when the page got round
// to them, so a page busy drawing the cart does not turn a scan into typing.

// The longest gap between two keys of one burst. Scanners send a key every 1–15 ms (USB polling
// can stretch a gap to about 24 ms); people type 60 ms apart and more, even fast typists.
export const BURST_GAP_MS = 35;
// The fewest characters a scan has; a lone key followed at once by Enter is a person's. A scanner
// that sends no end key is told from a quick pair of keys only by a longer code.
export const MIN_SCAN_CHARS = 2;
export const MIN_SCAN_CHARS_WITHOUT_END = 4;
// With CR+LF, how long after the Enter the scanner's line feed may still come.
const LINE_FEED_WAIT_MS = 120;
// A scanner that sends no end key ends its code with a pause: one clearly longer than any gap
// inside a burst, as the page may read a key late.
export const END_PAUSE_MS = 120;

// What the scanner sends after the code.
export type ScanEnd = "ENTER" | "TAB" | "CRLF" | "TANPA";
export const SCAN_ENDS: readonly ScanEnd[] = ["ENTER", "TAB", "CRLF", "TANPA"];

export interface ScannerSetup {
  // Characters the scanner sends before every code; they are not part of the code.
  prefix: string;
  end: ScanEnd;
}

export const DEFAULT_SETUP: ScannerSetup = { prefix: "", end: "ENTER" };

export interface KeyIn {
  key: string;
  // The event's time stamp, in milliseconds.
  time: number;
  // When the page read the key (later than `time` while the page was busy); `time` when not given.
  read?: number;
  ctrl?: boolean;
  alt?: boolean;
  meta?: boolean;
  // A printable key that does something of its own where it was pressed (Space on a button, + on
  // the cart): it is handed on at once unless a burst is already running.
  acts?: boolean;
}

// What the held keys turned out to be: text a person typed (to be typed where it was aimed), or a
// scanned code. Text handed on can turn out later to have been the start of a scan, when the next
// key of the burst reached the page late: it is taken back ("retract") and becomes part of the scan.
export type Outcome = { kind: "text"; text: string } | { kind: "scan"; code: string } | { kind: "retract"; text: string };

export interface Verdict {
  // The key is kept from the page: no field, button or handler sees it.
  block: boolean;
  // What became of keys held before, in order; it takes effect before this key does.
  out: Outcome[];
}

const MODIFIERS = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock"]);
// Ctrl with these keeps its editing meaning (select all, copy, paste, cut, undo, redo).
const EDIT_SHORTCUTS = new Set(["a", "c", "v", "x", "z", "y"]);

function isPrintable(k: KeyIn): boolean {
  return k.key.length === 1 && !k.ctrl && !k.alt && !k.meta;
}

// Ctrl+J and Ctrl+M are a line feed and a carriage return as a keyboard sends them.
function isLineEnd(k: KeyIn): boolean {
  return k.key === "Enter" || k.key === "Tab" || (!!k.ctrl && (k.key === "j" || k.key === "J" || k.key === "m" || k.key === "M"));
}

// A control character as a keyboard sends it: Ctrl with a letter, other than an editing shortcut.
function isControl(k: KeyIn): boolean {
  return !!k.ctrl && k.key.length === 1 && !EDIT_SHORTCUTS.has(k.key.toLowerCase());
}

// The code in a burst: without the scanner's prefix, the spaces around it and any control
// characters that came with it.
export function codeOf(raw: string, setup: ScannerSetup): string {
  const t = setup.prefix !== "" && raw.startsWith(setup.prefix) ? raw.slice(setup.prefix.length) : raw;
  return t.trim();
}

export class ScanDetector {
  private held = "";
  private last = 0;
  private lastRead = 0;
  // The text last handed on and the time of its last key, while a key of the same burst may follow.
  private released: { text: string; last: number } | null = null;
  // Until this time the end keys and control characters that trail a scan are swallowed.
  private tailUntil = -Infinity;

  constructor(private setup: ScannerSetup = DEFAULT_SETUP) {}

  configure(setup: ScannerSetup) {
    this.setup = setup;
  }

  // Keys are held.
  get holding(): boolean {
    return this.held !== "";
  }

  // When the held keys are over unless another key comes: the time to call expire(). Counted from
  // when the last key was read, too: a page that read it late may not have read the next one yet.
  get deadline(): number {
    const scanWithoutEnd = this.setup.end === "TANPA" && this.held.length >= MIN_SCAN_CHARS_WITHOUT_END;
    return Math.max(this.last, this.lastRead) + (scanWithoutEnd ? END_PAUSE_MS : BURST_GAP_MS);
  }

  feed(k: KeyIn): Verdict {
    const out = this.holding && k.time - this.last > BURST_GAP_MS ? this.finish() : [];
    const block = (b: boolean): Verdict => ({ block: b, out });

    if (MODIFIERS.has(k.key)) {
      // Shift comes between the characters of a code with capitals.
      if (this.holding) this.last = k.time;
      return block(false);
    }
    // A key pressed within a burst's gap of text handed on after a pause that was only the page
    // waiting for this key: that text was no typing.
    const r = this.released;
    this.released = null;
    if (!this.holding && r && k.time - r.last <= BURST_GAP_MS && (isPrintable(k) || isLineEnd(k) || isControl(k))) {
      out.push({ kind: "retract", text: r.text });
      this.held = r.text;
      this.last = r.last;
    }

    if (!this.holding && k.time <= this.tailUntil && (isLineEnd(k) || isControl(k))) {
      this.tailUntil = k.time + BURST_GAP_MS;
      return block(true);
    }
    if (isPrintable(k)) {
      if (!this.holding && k.acts) return block(false);
      this.held += k.key;
      this.last = k.time;
      this.lastRead = k.read ?? k.time;
      return block(true);
    }
    if (isLineEnd(k) && this.holding) {
      if (this.held.length < MIN_SCAN_CHARS) {
        out.push(...this.release());
        return block(false);
      }
      out.push({ kind: "scan", code: codeOf(this.held, this.setup) });
      this.held = "";
      this.tailUntil = k.time + (this.setup.end === "CRLF" ? LINE_FEED_WAIT_MS : BURST_GAP_MS);
      return block(true);
    }
    if (isControl(k) && this.holding) {
      // A control character inside a burst never reaches a field.
      this.last = k.time;
      return block(true);
    }
    // Any other key (Backspace, an arrow, an F-key): what was held was typed, and comes first.
    out.push(...this.release());
    // A lone line feed or carriage return as Ctrl+J / Ctrl+M is no shortcut here.
    return block(k.ctrl === true && isLineEnd(k));
  }

  // The held keys once no key came for a burst's gap: typed text, or — for a scanner that sends no
  // end key — a scan. The text it hands on may still be taken back by a key of the same burst that
  // comes late.
  expire(now: number): Outcome[] {
    if (!this.holding || now <= this.deadline) return [];
    const last = this.last;
    const out = this.finish();
    const typed = out[0];
    if (typed?.kind === "text") this.released = { text: typed.text, last };
    return out;
  }

  private finish(): Outcome[] {
    if (this.setup.end === "TANPA" && this.held.length >= MIN_SCAN_CHARS_WITHOUT_END) {
      const code = codeOf(this.held, this.setup);
      this.held = "";
      return [{ kind: "scan", code }];
    }
    return this.release();
  }

  private release(): Outcome[] {
    const text = this.held;
    this.held = "";
    return text === "" ? [] : [{ kind: "text", text }];
  }
}
