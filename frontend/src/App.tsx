import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { api, insideShell, onAccessRefused, type KeadaanServer } from "./api";
import { AccessRefused } from "./components/AccessRefused";
import { OfflineScreen } from "./components/OfflineScreen";
import { PageHeader } from "./components/PageHeader";
import { Sidebar } from "./components/Sidebar";
import { FrameContext, PLACEHOLDER_SESSION, offlineFrom, sessionFrom, windowTitle, type FrameApi, type OfflineInfo, type Session } from "./frame";
import { f10Target, hashFor, viewFromHash, type NavKey } from "./nav";
import { SCREENS } from "./screens";

// GetDBInfo decides whether the offline screen shows; a rejected call counts as connected.
async function checkDatabase(): Promise<OfflineInfo | null> {
  try {
    return offlineFrom(await api.GetDBInfo());
  } catch {
    return null;
  }
}

// The database server's state, read again every so often: a notice it brings (the program started
// its own server again after it stopped) shows once above every screen until it is closed.
const SERVER_POLL_MS = 10_000;

async function readServer(): Promise<KeadaanServer | null> {
  try {
    return await api.GetKeadaanServer();
  } catch {
    return null;
  }
}

export function App() {
  const [view, setView] = useState(() => viewFromHash(window.location.hash));
  const [session, setSession] = useState<Session>(PLACEHOLDER_SESSION);
  const [offline, setOffline] = useState<OfflineInfo | null>(null);
  const [collapsed, setCollapsed] = useState(false);
  const [refused, setRefused] = useState(false);
  const [server, setServer] = useState<KeadaanServer | null>(null);
  const [closedNotice, setClosedNotice] = useState("");
  const viewRef = useRef(view);
  viewRef.current = view;
  const shell = insideShell();

  // Subscribed before the start-up calls below go out, so their refusal is heard.
  useEffect(() => onAccessRefused(() => setRefused(true)), []);

  const navigate = useCallback((key: NavKey) => {
    setView(key);
    const h = hashFor(window.location.hash, key);
    if (h !== null) window.location.hash = h;
  }, []);

  // Reconnect, then the database check again; a rejection of either call counts as connected.
  const retryDatabase = useCallback(async () => {
    try {
      await api.ReconnectDatabase();
    } catch {
      setOffline(null);
      return;
    }
    setOffline(shell ? await checkDatabase() : null);
  }, [shell]);

  // Start-up: the session once, then the database check (only with a back end).
  useEffect(() => {
    api
      .GetSession()
      .then((raw) => {
        const s = sessionFrom(raw);
        setSession(s);
        document.title = windowTitle(s);
      })
      .catch(() => {});
    if (shell) void checkDatabase().then(setOffline);
  }, [shell]);

  useEffect(() => {
    if (!shell) return;
    const refresh = () => void readServer().then((k) => k && setServer(k));
    refresh();
    const timer = setInterval(refresh, SERVER_POLL_MS);
    return () => clearInterval(timer);
  }, [shell]);

  // Back/forward and typed addresses.
  useEffect(() => {
    const onHash = () => setView(viewFromHash(window.location.hash));
    window.addEventListener("hashchange", onHash);
    return () => window.removeEventListener("hashchange", onHash);
  }, []);

  // F10 is the one key the frame handles itself, on every screen.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "F10") return;
      e.preventDefault();
      navigate(f10Target(viewRef.current));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [navigate]);

  const frame: FrameApi = useMemo(() => ({ session, view, navigate, retryDatabase }), [session, view, navigate, retryDatabase]);

  if (refused) return <AccessRefused origin={window.location.origin} />;

  let content;
  if (shell && offline && view !== "koneksi") {
    content = <OfflineScreen info={offline} server={server} onRetry={retryDatabase} onSettings={() => navigate("koneksi")} />;
  } else if (view === "kasir") {
    content = (
      <div class="view" key={view} data-view={view}>
        {SCREENS[view]()}
      </div>
    );
  } else {
    content = (
      <>
        <PageHeader view={view} session={session} />
        <div class="view" key={view} data-view={view}>
          {SCREENS[view]()}
        </div>
      </>
    );
  }

  return (
    <FrameContext.Provider value={frame}>
      <div class="frame">
        <Sidebar view={view} session={session} collapsed={collapsed} onToggle={() => setCollapsed((c) => !c)} navigate={navigate} />
        <main class="content">
          {server?.pemberitahuan && server.waktu !== closedNotice ? (
            <div class="banner fail server-notice" role="alert" data-testid="server-notice">
              <span>
                {server.waktu.slice(11, 16)} — {server.pemberitahuan}
              </span>
              <button class="btn" onClick={() => setClosedNotice(server.waktu)}>
                Tutup
              </button>
            </div>
          ) : null}
          {content}
        </main>
      </div>
      <div class="overlay-texture" aria-hidden="true" />
      <div class="overlay-grain" aria-hidden="true" />
    </FrameContext.Provider>
  );
}
