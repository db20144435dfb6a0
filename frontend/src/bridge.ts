// The one accessor through which every screen reaches the application object.
//
// Inside the desktop window the shell registers the script message handler "kelantra": a message is
// the JSON text {"op": name, "args": [...]} and the reply is the JSON text {"result": ...} or
// {"error": "..."}. When the page is served by `kelantra --serve` the same operations answer at
// POST /api/<name> (the session cookie carries the token). A page opened from a plain file has no
// back end: every call rejects with a message saying so.
//
// Screens do not call this module: they use the typed operations of `api/`, which sit on top of it.

export type OpResult = unknown;
export type Api = Record<string, (...args: unknown[]) => Promise<unknown>>;
export type Transport = (op: string, args: unknown[]) => Promise<OpResult>;
export type Mode = "desktop" | "http" | "none";

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown> | void;
}

interface HostWindow {
  webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
  location?: { protocol?: string };
}

// Turns a rejection or a thrown value into the text shown to the user, unchanged.
export function errorText(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (e && typeof e === "object" && "message" in e && typeof e.message === "string") return e.message;
  return String(e);
}

// The back end answered with its own error text (a refusal, or a failure it reports): as opposed
// to an answer that never came or could not be read, whose outcome is unknown.
export class AnswerError extends Error {}

// Decodes one answer of the back end: the result, or an AnswerError carrying the back end's own text.
export function decodeAnswer(body: unknown, fallback: string): OpResult {
  if (body && typeof body === "object" && !Array.isArray(body)) {
    const o = body as Record<string, unknown>;
    if (typeof o.error === "string") throw new AnswerError(o.error);
    if ("result" in o) return o.result === undefined ? null : o.result;
  }
  throw new Error(fallback);
}

export function detectMode(w: HostWindow): Mode {
  if (w.webkit?.messageHandlers?.kelantra) return "desktop";
  const p = w.location?.protocol;
  if (p === "http:" || p === "https:") return "http";
  return "none";
}

export function desktopTransport(handler: MessageHandler): Transport {
  return async (op, args) => {
    const reply = await handler.postMessage(JSON.stringify({ op, args }));
    let body: unknown;
    try {
      body = typeof reply === "string" ? JSON.parse(reply) : reply;
    } catch {
      throw new Error("jawaban aplikasi tidak bisa dibaca");
    }
    return decodeAnswer(body, "jawaban aplikasi tidak bisa dibaca");
  };
}

// The serving program answers 401 to a page without its current access token: a tab left open
// from an earlier run of the program, or an address opened without the token. `onRefused` hears it.
export function httpTransport(fetchFn: typeof fetch, base = "", onRefused: () => void = () => {}): Transport {
  return async (op, args) => {
    const res = await fetchFn(`${base}/api/${encodeURIComponent(op)}`, {
      method: "POST",
      credentials: "same-origin",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args),
    });
    let body: unknown;
    try {
      body = await res.json();
    } catch {
      throw new Error(`server menjawab HTTP ${res.status}`);
    }
    if (res.status === 401) onRefused();
    return decodeAnswer(body, `server menjawab HTTP ${res.status}`);
  };
}

export const noBackend: Transport = (op) =>
  Promise.reject(new Error(`aplikasi tidak tersedia: ${op} tidak bisa dipanggil di luar Kelantra`));

// Wraps a transport as an object whose every property is an operation: app().GetSession().
export function apiOver(transport: Transport): Api {
  const cache = new Map<string, (...args: unknown[]) => Promise<unknown>>();
  return new Proxy({}, {
    get(_t, name) {
      if (typeof name !== "string" || name === "then") return undefined;
      let fn = cache.get(name);
      if (!fn) {
        fn = (...args: unknown[]) => {
          // Trailing undefined arguments are dropped; undefined inside the list travels as null.
          while (args.length && args[args.length - 1] === undefined) args.pop();
          return transport(name, args.map((a) => (a === undefined ? null : a)));
        };
        cache.set(name, fn);
      }
      return fn;
    },
  });
}

export function makeApi(w: HostWindow, fetchFn?: typeof fetch, onRefused?: () => void): { api: Api; mode: Mode } {
  const handler = w.webkit?.messageHandlers?.kelantra;
  if (handler) return { api: apiOver(desktopTransport(handler)), mode: "desktop" };
  if (detectMode(w) === "http" && fetchFn) return { api: apiOver(httpTransport(fetchFn, "", onRefused)), mode: "http" };
  return { api: apiOver(noBackend), mode: "none" };
}

let current: { api: Api; mode: Mode } | null = null;
const refusedListeners = new Set<() => void>();
let refused = false;

function bound(): { api: Api; mode: Mode } {
  current ??= makeApi(window, window.fetch?.bind(window), () => {
    refused = true;
    refusedListeners.forEach((l) => l());
  });
  return current;
}

// Calls `listener` once the serving program has refused the page's access token (at once when it
// already has); returns the function that stops listening.
export function onAccessRefused(listener: () => void): () => void {
  if (refused) listener();
  refusedListeners.add(listener);
  return () => refusedListeners.delete(listener);
}

// The application object.
export function app(): Api {
  return bound().api;
}

// How the page reaches the program: the desktop window, a browser served by it, or not at all.
export function runtimeMode(): Mode {
  return bound().mode;
}

// Whether a back end (the desktop window or the serving program) answers the page.
export function insideShell(): boolean {
  return bound().mode !== "none";
}

// Which back end answers: the desktop window, the serving program, or none.
export function bridgeMode(): Mode {
  return bound().mode;
}
