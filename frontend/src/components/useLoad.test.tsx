// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useLoad, type Loaded, type LoadOptions } from "./useLoad";

interface Pending {
  q: string;
  resolve: (v: string[]) => void;
  reject: (e: unknown) => void;
}

// A back end whose answers the test releases one by one, in any order.
function backEnd() {
  const calls: Pending[] = [];
  const load = (q: string) =>
    new Promise<string[]>((resolve, reject) => {
      calls.push({ q, resolve, reject });
    });
  const call = (i: number): Pending => {
    const c = calls[i];
    if (!c) throw new Error(`no call ${i}`);
    return c;
  };
  return { calls, load, call };
}

let root: HTMLDivElement;
let seen: Loaded<string[]>[];

function Screen({ q, load, opts }: { q: string; load: (q: string) => Promise<string[]>; opts?: LoadOptions }) {
  const r = useLoad(() => load(q), [q, load], opts);
  seen.push(r);
  return <span>{(r.data ?? []).join(",")}</span>;
}

const last = () => {
  const s = seen[seen.length - 1];
  if (!s) throw new Error("not rendered");
  return s;
};
const settle = () => act(async () => {});

beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  seen = [];
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
});

describe("useLoad", () => {
  test("loads on opening; the answer, then a failure with the program's text that keeps the rows, then a success", async () => {
    const be = backEnd();
    act(() => render(<Screen q="kopi" load={be.load} />, root));
    expect(be.calls.map((c) => c.q)).toEqual(["kopi"]);
    expect(last()).toMatchObject({ loading: true, data: undefined, error: null });

    be.call(0).resolve(["A", "B"]);
    await settle();
    expect(last()).toMatchObject({ loading: false, data: ["A", "B"], error: null });
    expect(root.textContent).toBe("A,B");

    act(() => last().reload());
    expect(last().loading).toBe(true);
    be.call(1).reject(new Error("database tidak terhubung"));
    await settle();
    expect(last()).toMatchObject({ loading: false, data: ["A", "B"], error: "database tidak terhubung" });

    act(() => last().reload());
    be.call(2).resolve([]);
    await settle();
    expect(last()).toMatchObject({ loading: false, data: [], error: null });
  });

  test("a loader that throws at once counts as a failed load", async () => {
    act(() =>
      render(
        <Screen
          q="x"
          load={() => {
            throw new Error("argumen salah");
          }}
        />,
        root,
      ),
    );
    await settle();
    expect(last()).toMatchObject({ loading: false, error: "argumen salah" });
  });

  test("an answer that arrives after a newer request is dropped, whatever order they come in", async () => {
    const be = backEnd();
    act(() => render(<Screen q="k" load={be.load} />, root));
    act(() => render(<Screen q="ko" load={be.load} />, root));
    act(() => render(<Screen q="kop" load={be.load} />, root));
    expect(be.calls.map((c) => c.q)).toEqual(["k", "ko", "kop"]);

    be.call(2).resolve(["kop"]);
    await settle();
    be.call(0).resolve(["k"]);
    be.call(1).reject(new Error("lambat"));
    await settle();
    expect(last()).toMatchObject({ data: ["kop"], error: null, loading: false });
    expect(root.textContent).toBe("kop");
  });

  test("with a debounce, one request after the last change; reload does not wait", async () => {
    vi.useFakeTimers();
    const be = backEnd();
    act(() => render(<Screen q="k" load={be.load} opts={{ debounceMs: 250 }} />, root));
    act(() => {
      vi.advanceTimersByTime(249);
    });
    expect(be.calls).toHaveLength(0);
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(be.calls.map((c) => c.q)).toEqual(["k"]);

    for (const q of ["ko", "kop", "kopi"]) {
      act(() => render(<Screen q={q} load={be.load} opts={{ debounceMs: 250 }} />, root));
      act(() => {
      vi.advanceTimersByTime(200);
    });
    }
    expect(be.calls).toHaveLength(1);
    // The answer for "k" arrives while "kopi" waits for its turn: it no longer counts.
    be.call(0).resolve(["k"]);
    await settle();
    expect(last().data).toBeUndefined();
    act(() => {
      vi.advanceTimersByTime(50);
    });
    expect(be.calls.map((c) => c.q)).toEqual(["k", "kopi"]);
    be.call(1).resolve(["kopi"]);
    await settle();
    expect(last().data).toEqual(["kopi"]);

    act(() => last().reload());
    expect(be.calls.map((c) => c.q)).toEqual(["k", "kopi", "kopi"]);
  });

  test("leaving the screen cancels a load still waiting for its debounce", () => {
    vi.useFakeTimers();
    const be = backEnd();
    act(() => render(<Screen q="k" load={be.load} opts={{ debounceMs: 300 }} />, root));
    act(() => render(null, root));
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(be.calls).toHaveLength(0);
  });
  test("paused, nothing loads and answers on their way are dropped; once no longer paused, the newest filter loads", async () => {
    vi.useFakeTimers();
    const be = backEnd();
    const show = (q: string, paused: boolean) =>
      act(() => render(<Screen q={q} load={be.load} opts={{ debounceMs: 300, paused }} />, root));
    show("2025-01-01", false);
    act(() => {
      vi.advanceTimersByTime(300);
    });
    expect(be.calls.map((c) => c.q)).toEqual(["2025-01-01"]);
    // A date being typed: the filter is no value yet, and neither the load waiting nor "Muat" asks.
    show("", true);
    be.call(0).resolve(["lama"]);
    await settle();
    act(() => last().reload());
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(be.calls).toHaveLength(1);
    expect(last()).toMatchObject({ data: undefined, loading: false });

    show("2025-02-01", false);
    act(() => {
      vi.advanceTimersByTime(300);
    });
    expect(be.calls.map((c) => c.q)).toEqual(["2025-01-01", "2025-02-01"]);
    be.call(1).resolve(["baru"]);
    await settle();
    expect(last().data).toEqual(["baru"]);
  });
});
