// What the frame shares with every screen: the session, navigation and the connection retry.
import { createContext } from "preact";
import { useContext } from "preact/hooks";
import type { DBInfo, SessionInfo } from "./api";
import type { NavKey } from "./nav";

export type Session = SessionInfo;

// Shown until GetSession answers (and for good when it fails).
export const PLACEHOLDER_SESSION: Session = {
  namaToko: "KELANTRA",
  kasir: "Kasir",
  shift: "Pagi",
  ppnRate: 0.11,
  logoToko: "",
  versi: "",
};

export function sessionFrom(raw: unknown): Session {
  const r = (raw && typeof raw === "object" ? raw : {}) as Partial<Session>;
  const s = PLACEHOLDER_SESSION;
  return {
    namaToko: typeof r.namaToko === "string" ? r.namaToko : s.namaToko,
    kasir: typeof r.kasir === "string" ? r.kasir : s.kasir,
    shift: typeof r.shift === "string" ? r.shift : s.shift,
    ppnRate: typeof r.ppnRate === "number" ? r.ppnRate : s.ppnRate,
    logoToko: typeof r.logoToko === "string" ? r.logoToko : "",
    versi: typeof r.versi === "string" ? r.versi : "",
  };
}

// "Kelantra v1.0.0 — TOKO", with "?" for an empty version.
export function windowTitle(s: Session): string {
  return `Kelantra v${s.versi.trim() || "?"} \u2014 ${s.namaToko}`;
}

export interface OfflineInfo {
  host: string;
  port: string;
  user: string;
  database: string;
}

// The database check: null when connected (or when there is no answer), else what the offline
// screen shows.
export function offlineFrom(info: DBInfo | null): OfflineInfo | null {
  if (!info || info.connected) return null;
  return { host: info.host, port: info.port ? String(info.port) : "", user: info.user, database: info.database };
}

export interface FrameApi {
  session: Session;
  view: NavKey;
  navigate: (key: NavKey) => void;
  // Reconnects and repeats the database check (the "Coba Lagi" of the offline screen).
  retryDatabase: () => Promise<void>;
}

export const FrameContext = createContext<FrameApi>({
  session: PLACEHOLDER_SESSION,
  view: "menu",
  navigate: () => {},
  retryDatabase: async () => {},
});

export function useFrame(): FrameApi {
  return useContext(FrameContext);
}
