import { describe, expect, test, vi } from "vitest";
import { AnswerError, apiOver, decodeAnswer, errorText, httpTransport, makeApi, type Transport } from "./bridge";

function fakeFetch(status: number, body: string, seen: { url?: string; init?: RequestInit }[]): typeof fetch {
  return (async (url: string, init: RequestInit) => {
    seen.push({ url, init });
    return new Response(body, { status, headers: { "Content-Type": "application/json" } });
  }) as unknown as typeof fetch;
}

describe("choosing the back end", () => {
  test("the desktop message handler wins over the page's address", async () => {
    const posted: unknown[] = [];
    const w = {
      location: { protocol: "http:" },
      webkit: {
        messageHandlers: {
          kelantra: {
            postMessage: async (m: unknown) => {
              posted.push(m);
              return JSON.stringify({ result: { namaToko: "TOKO A" } });
            },
          },
        },
      },
    };
    const { api, mode } = makeApi(w, fakeFetch(500, "{}", []));
    expect(mode).toBe("desktop");
    await expect(api.GetSession!()).resolves.toEqual({ namaToko: "TOKO A" });
    expect(posted).toEqual([JSON.stringify({ op: "GetSession", args: [] })]);
  });

  test("a served page calls POST /api/<name> with the arguments as a JSON array", async () => {
    const seen: { url?: string; init?: RequestInit }[] = [];
    const { api, mode } = makeApi({ location: { protocol: "http:" } }, fakeFetch(200, '{"result":[1,2]}', seen));
    expect(mode).toBe("http");
    await expect(api.ListProducts!("kopi", 50)).resolves.toEqual([1, 2]);
    expect(seen[0]?.url).toBe("/api/ListProducts");
    expect(seen[0]?.init?.method).toBe("POST");
    expect(seen[0]?.init?.body).toBe('["kopi",50]');
  });

  test("a page from a plain file has no back end and every call rejects", async () => {
    const { api, mode } = makeApi({ location: { protocol: "file:" } });
    expect(mode).toBe("none");
    await expect(api.GetSession!()).rejects.toThrow(/GetSession/);
  });
});

describe("answers", () => {
  test.each([
    ['{"error":"produk tidak ditemukan"}', 200, "produk tidak ditemukan"],
    ['{"error":"token tidak ada atau salah"}', 401, "token tidak ada atau salah"],
    ["<html>oops</html>", 502, "server menjawab HTTP 502"],
    ["{}", 500, "server menjawab HTTP 500"],
  ])("HTTP body %s (status %s) rejects with %s", async (body, status, msg) => {
    const { api } = makeApi({ location: { protocol: "http:" } }, fakeFetch(status, body, []));
    const err = await api.DeleteProduct!("X").catch((e: unknown) => e);
    expect(errorText(err)).toBe(msg);
  });

  test.each([
    [401, '{"error":"token tidak ada atau salah"}', 1],
    [200, '{"error":"token tidak ada atau salah"}', 0],
    [403, '{"error":"alamat tidak diizinkan"}', 0],
  ])("HTTP %i: the refused token is heard %i times, and the call rejects with the server's text", async (status, body, heard) => {
    const onRefused = vi.fn();
    const call = httpTransport(fakeFetch(status, body, []), "", onRefused);
    await expect(call("GetSession", [])).rejects.toThrow((JSON.parse(body) as { error: string }).error);
    expect(onRefused).toHaveBeenCalledTimes(heard);
  });

  test.each([
    [{ result: null }, null],
    [{ result: false }, false],
    [{ result: 0 }, 0],
    [{ result: "" }, ""],
    [{ result: [] }, []],
  ])("result %j is delivered as is", (body, want) => {
    expect(decodeAnswer(body, "x")).toEqual(want);
  });

  // Only an error the back end answered is its word on the call; an answer that cannot be read, or
  // none at all, leaves the outcome unknown (the checkout then asks again by its request key).
  test.each([
    ["the back end's error", fakeFetch(200, '{"error":"uang kurang"}', []), true],
    ["an answer that is no JSON", fakeFetch(502, "<html>Bad Gateway</html>", []), false],
    ["no answer at all", async () => Promise.reject(new TypeError("Failed to fetch")), false],
  ])("%s: answered %s", async (_name, fetchFn, answered) => {
    const err = await httpTransport(fetchFn)("PayAndPrint", []).catch((e: unknown) => e);
    expect(err).toBeInstanceOf(Error);
    expect(err instanceof AnswerError).toBe(answered);
  });

  test("desktop error answers reject with the back end's text", async () => {
    const w = { webkit: { messageHandlers: { kelantra: { postMessage: async () => '{"error":"file kebesaran (maks 512 KB)"}' } } } };
    const err = await makeApi(w).api.PilihLogo!().catch((e: unknown) => e);
    expect(errorText(err)).toBe("file kebesaran (maks 512 KB)");
  });

  test("a rejection without message is shown as text", () => {
    expect(errorText("gagal")).toBe("gagal");
    expect(errorText({ message: "pesan" })).toBe("pesan");
    expect(errorText(42)).toBe("42");
  });
});

describe("arguments", () => {
  test("trailing undefined arguments are dropped and inner ones travel as null", async () => {
    const calls: [string, unknown[]][] = [];
    const t: Transport = async (op, args) => {
      calls.push([op, args]);
      return null;
    };
    const api = apiOver(t);
    await api.SaveThing!("a", undefined, 3, undefined);
    expect(calls).toEqual([["SaveThing", ["a", null, 3]]]);
  });
  test("the object is not mistaken for a promise", async () => {
    const api = apiOver(async () => null);
    expect(api.then).toBeUndefined();
    await expect(Promise.resolve(api)).resolves.toBe(api);
  });
});
