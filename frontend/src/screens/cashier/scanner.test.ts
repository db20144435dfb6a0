import { describe, expect, test } from "vitest";
import { BURST_GAP_MS, codeOf, DEFAULT_SETUP, END_PAUSE_MS, ScanDetector, type KeyIn, type Outcome, type ScannerSetup } from "./scanner";

// A key: its name, the milliseconds since the key before, and its modifiers.
type Step = [key: string, gap: number, extra?: Partial<KeyIn>];

// Keys as a scanner or a person sends them: each character `gap` ms after the one before.
const keys = (text: string, gap: number): Step[] => [...text].map((ch): Step => [ch, gap]);

// Feeds the keys and then lets time run out; answers what came out (typed text joined as the
// field would get it) and which keys were kept from the page.
function run(steps: Step[], setup: ScannerSetup = DEFAULT_SETUP) {
  const d = new ScanDetector(setup);
  let t = 1000;
  const out: Outcome[] = [];
  const blocked: string[] = [];
  const passed: string[] = [];
  for (const [key, gap, extra] of steps) {
    t += gap;
    const v = d.feed({ key, time: t, ...extra });
    out.push(...v.out);
    (v.block ? blocked : passed).push(key);
  }
  out.push(...d.expire(t + 10 * BURST_GAP_MS));
  const merged: Outcome[] = [];
  for (const o of out) {
    const prev = merged[merged.length - 1];
    if (o.kind === "text" && prev?.kind === "text") prev.text += o.text;
    else merged.push({ ...o });
  }
  return { out: merged, blocked, passed };
}

const EAN = "8998866200028";
const scan = (code: string): Outcome => ({ kind: "scan", code });
const text = (t: string): Outcome => ({ kind: "text", text: t });

describe("scanner or person", () => {
  test.each<[string, Step[], ScannerSetup, Outcome[], string[]]>([
    ["13 digits and Enter at 7 ms", [...keys(EAN, 7), ["Enter", 7]], DEFAULT_SETUP, [scan(EAN)], []],
    ["the slowest scanner, 15 ms, with USB polling stretching gaps to 24 ms", [...keys("89988", 15), ...keys("66200028", 24), ["Enter", 15]], DEFAULT_SETUP, [scan(EAN)], []],
    ["1 ms apart", [...keys(EAN, 1), ["Enter", 1]], DEFAULT_SETUP, [scan(EAN)], []],
    ["ended by Tab", [...keys(EAN, 8), ["Tab", 8]], { prefix: "", end: "TAB" }, [scan(EAN)], []],
    ["Tab ends a scan also when Enter was set up", [...keys(EAN, 8), ["Tab", 8]], DEFAULT_SETUP, [scan(EAN)], []],
    ["CR+LF with the line feed as Ctrl+J", [...keys(EAN, 6), ["Enter", 6], ["j", 6, { ctrl: true }]], { prefix: "", end: "CRLF" }, [scan(EAN)], []],
    ["CR+LF with the line feed as a second Enter, late", [...keys(EAN, 6), ["Enter", 6], ["Enter", 90]], { prefix: "", end: "CRLF" }, [scan(EAN)], []],
    ["a prefix is not part of the code", [...keys("#" + EAN, 6), ["Enter", 6]], { prefix: "#", end: "ENTER" }, [scan(EAN)], []],
    ["a prefix elsewhere than at the start stays", [...keys("12#34", 6), ["Enter", 6]], { prefix: "#", end: "ENTER" }, [scan("12#34")], []],
    ["no end key: the pause ends the scan", keys(EAN, 9), { prefix: "", end: "TANPA" }, [scan(EAN)], []],
    ["capitals with Shift between", [["Shift", 5], ["A", 5], ["B", 5], ["Shift", 5], ...keys("-001", 5), ["Enter", 5]], DEFAULT_SETUP, [scan("AB-001")], ["Shift", "Shift"]],
    ["a control character inside a burst is dropped", [...keys("0012", 6), ["b", 6, { ctrl: true }], ...keys("34", 6), ["Enter", 6]], DEFAULT_SETUP, [scan("001234")], []],
    ["two scans back to back", [...keys("001234", 6), ["Enter", 6], ...keys("001235", 6), ["Enter", 6]], DEFAULT_SETUP, [scan("001234"), scan("001235")], []],
    ["two short scans 1 ms apart, the second within the first's trailing time", [...keys("0012", 1), ["Enter", 1], ...keys("0013", 1), ["Enter", 1]], DEFAULT_SETUP, [scan("0012"), scan("0013")], []],
    // People.
    ["typed at 80 ms, then Enter", [...keys("4995", 80), ["Enter", 80]], DEFAULT_SETUP, [text("4995")], ["Enter"]],
    ["typed at 60 ms, then Enter at once", [...keys("4995", 60), ["Enter", 10]], DEFAULT_SETUP, [text("4995")], ["Enter"]],
    ["one key and Enter at once", [["5", 0], ["Enter", 5]], DEFAULT_SETUP, [text("5")], ["Enter"]],
    ["a quick burst with no end key is typing when an end key is set up", keys("Dewi", 3), DEFAULT_SETUP, [text("Dewi")], []],
    ["typed at 80 ms with no end key set up", keys("1234", 80), { prefix: "", end: "TANPA" }, [text("1234")], []],
    ["a quick pair with no end key set up", keys("12", 20), { prefix: "", end: "TANPA" }, [text("12")], []],
    ["Backspace after a quick pair types the pair first", [...keys("12", 5), ["Backspace", 5]], DEFAULT_SETUP, [text("12")], ["Backspace"]],
    ["a person's Enter after a scan, when no line feed is expected", [...keys(EAN, 6), ["Enter", 6], ["Enter", 90]], DEFAULT_SETUP, [scan(EAN)], ["Enter"]],
    ["Ctrl+C alone keeps its meaning", [["c", 0, { ctrl: true }]], DEFAULT_SETUP, [], ["c"]],
  ])("%s", (_name, steps, setup, out, passed) => {
    const r = run(steps, setup);
    expect(r.out).toEqual(out);
    expect(r.passed).toEqual(passed);
  });

  test("a lone Ctrl+J (a line feed) is kept from the page", () => {
    expect(run([["j", 0, { ctrl: true }]]).blocked).toEqual(["j"]);
  });

  test.each<[string, Step[], Outcome[], string[]]>([
    ["Space on a focused button presses it", [[" ", 0, { acts: true }]], [], [" "]],
    ["+ on the cart changes the quantity", [["+", 0, { acts: true }]], [], ["+"]],
    ["inside a burst the same key is part of the code", [...keys("00", 5), ["-", 5, { acts: true }], ...keys("12", 5), ["Enter", 5]], [scan("00-12")], []],
  ])("a key that acts where it was pressed: %s", (_name, steps, out, passed) => {
    const r = run(steps);
    expect(r.out).toEqual(out);
    expect(r.passed).toEqual(passed);
  });

  test("held keys wait while the next key may still come, and are typed once it cannot", () => {
    const d = new ScanDetector();
    expect(d.feed({ key: "7", time: 100 })).toEqual({ block: true, out: [] });
    expect(d.holding).toBe(true);
    expect(d.expire(100 + BURST_GAP_MS)).toEqual([]);
    expect(d.expire(d.deadline + 1)).toEqual([text("7")]);
    expect(d.holding).toBe(false);
  });

  test("keys read late are not given up before the next one could have been read", () => {
    const d = new ScanDetector();
    // Pressed at 100, read at 160 by a page that was busy: the next key may still be on its way.
    d.feed({ key: "8", time: 100, read: 160 });
    expect(d.expire(170)).toEqual([]);
    expect(d.feed({ key: "9", time: 108, read: 171 })).toEqual({ block: true, out: [] });
    expect(d.expire(171 + BURST_GAP_MS + 1)).toEqual([text("89")]);
  });

  test.each<[string, KeyIn, Outcome[]]>([
    ["the rest of the code", { key: "8", time: 100 + 5 * 7 }, [text("89988"), { kind: "retract", text: "89988" }]],
    ["its Enter", { key: "Enter", time: 100 + 5 * 7 }, [text("89988"), { kind: "retract", text: "89988" }, scan("89988")]],
  ])("keys that reached the page late: text handed on is taken back when %s shows it was a scan", (_name, next, out) => {
    const d = new ScanDetector();
    const got: Outcome[] = [];
    [..."89988"].forEach((key, i) => got.push(...d.feed({ key, time: 100 + 7 * i, read: 100 + 7 * i }).out));
    // The page waited for the next key in vain and handed the keys on …
    got.push(...d.expire(500));
    // … then the key arrives, pressed 7 ms after the one before.
    const v = d.feed({ ...next, read: 520 });
    got.push(...v.out);
    expect(v.block).toBe(true);
    expect(got).toEqual(out);
  });

  test("text handed on for a key that acted on it (Backspace) is never taken back", () => {
    const d = new ScanDetector();
    d.feed({ key: "1", time: 100 });
    d.feed({ key: "2", time: 105 });
    expect(d.feed({ key: "Backspace", time: 110 })).toEqual({ block: false, out: [text("12")] });
    expect(d.feed({ key: "3", time: 115 }).out).toEqual([]);
  });

  test("with no end key, a code ends only after a pause clearly longer than a burst's gap", () => {
    const d = new ScanDetector({ prefix: "", end: "TANPA" });
    [..."89988"].forEach((key, i) => d.feed({ key, time: 100 + 7 * i }));
    const last = 100 + 7 * 4;
    expect(d.expire(last + BURST_GAP_MS + 1)).toEqual([]);
    // The rest of the code, read late, still belongs to it.
    d.feed({ key: "6", time: last + 7, read: last + 60 });
    expect(d.expire(last + 60 + END_PAUSE_MS + 1)).toEqual([scan("899886")]);
  });

  test("a page that was busy: keys judged by when they were pressed, not when they were read", () => {
    const d = new ScanDetector();
    // The page reads all keys of a scan at once, long after they were pressed 8 ms apart.
    const verdicts = [...EAN].map((key, i) => d.feed({ key, time: 100 + 8 * i }));
    verdicts.push(d.feed({ key: "Enter", time: 100 + 8 * EAN.length }));
    expect(verdicts.every((v) => v.block)).toBe(true);
    expect(verdicts.flatMap((v) => v.out)).toEqual([scan(EAN)]);
  });

  test.each([
    ["  001234 ", "", "001234"],
    ["]E0" + EAN, "]E0", EAN],
    [EAN, "]E0", EAN],
  ])("code of %j with prefix %j is %j", (raw, prefix, code) => {
    expect(codeOf(raw, { prefix, end: "ENTER" })).toBe(code);
  });
});
