// Shared pieces of the end-to-end tests: a private MariaDB, the serving program and Chromium.
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, rmSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
// The program's version: the first line of the one file that holds it.
export const VERSION = readFileSync(path.join(root, "VERSION"), "utf8").split("\n")[0].trim();
const require = createRequire(path.join(root, "frontend", "package.json"));
const { chromium } = require("playwright-core");

const mariadbScript = path.join(root, "scripts", "mariadb.sh");

export function programPath() {
  const p = process.env.KEL_BIN || path.join(root, "build", "release", "kelantra");
  if (!existsSync(p)) throw new Error(`program not found: ${p} (set KEL_BIN)`);
  return p;
}

export function tempDir(prefix) {
  return mkdtempSync(path.join(tmpdir(), prefix));
}

// A private MariaDB in its own folder; `stop` ends it.
export function startMariaDB(dir) {
  const port = Number(execFileSync(mariadbScript, ["start", dir], { encoding: "utf8" }).trim());
  return {
    dir,
    port,
    stop() {
      execFileSync(mariadbScript, ["stop", dir]);
    },
  };
}

export function stopMariaDB(dir) {
  execFileSync(mariadbScript, ["stop", dir]);
}

// The server of the run (KEL_TEST_DB_PORT) or a private one for this file.
export function sharedOrOwnMariaDB() {
  const given = Number(process.env.KEL_TEST_DB_PORT || 0);
  if (given > 0) return { port: given, stop() {} };
  const dir = tempDir("kel-e2e-db-");
  const db = startMariaDB(dir);
  return {
    port: db.port,
    stop() {
      db.stop();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export function uniqueDbName(tag) {
  return `kel_e2e_${tag}_${process.pid}_${Date.now() % 100000}`;
}

// The program and its arguments as started here: a Windows program (kelantra.exe) runs under Wine.
export function programCommand(args) {
  const p = programPath();
  return p.endsWith(".exe") ? [path.join(root, "scripts", "wine.sh"), [p, ...args]] : [p, args];
}

// Starts `kelantra --serve --port 0` and resolves once it prints its address.
export function startServer({ env = {}, dataDir }) {
  const [command, args] = programCommand(["--serve", "--port", "0"]);
  const child = spawn(command, args, {
    env: { ...process.env, KASIR_DATA_DIR: dataDir, KASIR_API_TOKEN: "", ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let out = "";
  return new Promise((resolve, reject) => {
    let started = false;
    // Everything the program prints stays readable through output(), also after it started.
    const onData = (b) => {
      out += b.toString();
      const m = started ? null : out.match(/\[SERVER\] (http:\/\/127\.0\.0\.1:(\d+)\/\?token=(\w+))/);
      if (m) {
        started = true;
        resolve({
          url: m[1],
          base: `http://127.0.0.1:${m[2]}`,
          token: m[3],
          output: () => out,
          async call(op, args = []) {
            const r = await fetch(`http://127.0.0.1:${m[2]}/api/${op}`, {
              method: "POST",
              headers: { Authorization: `Bearer ${m[3]}` },
              body: JSON.stringify(args),
            });
            return r.json();
          },
          stop() {
            return new Promise((res) => {
              if (child.exitCode !== null) return res();
              child.once("exit", () => res());
              child.kill("SIGTERM");
            });
          },
        });
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", (b) => (out += b.toString()));
    child.once("exit", (code) => reject(new Error(`kelantra ended (${code}) before serving:\n${out}`)));
  });
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.KEL_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}

export function writeConfig(dataDir, db) {
  writeFileSync(path.join(dataDir, "config.json"), JSON.stringify({ db }, null, 2));
}

// Where screenshots go when KEL_E2E_SHOTS names a folder (for looking at the page by eye).
export async function maybeShot(page, name) {
  const dir = process.env.KEL_E2E_SHOTS;
  if (dir) await page.screenshot({ path: path.join(dir, `${name}.png`) });
}

// Starts the MariaDB of `dir` again on the port it had before (a server that went down and came
// back), then waits until it answers.
export async function restartMariaDBOnPort(dir, port) {
  const server = ["/usr/sbin/mariadbd", "/usr/bin/mariadbd", "/usr/sbin/mysqld"].find((p) => existsSync(p));
  if (!server) throw new Error("mariadbd not found");
  const args = [
    "--no-defaults",
    ...(process.getuid && process.getuid() === 0 ? ["--user=root"] : []),
    `--datadir=${dir}/data`,
    `--port=${port}`,
    "--bind-address=127.0.0.1",
    `--socket=${dir}/mysqld.sock`,
    `--pid-file=${dir}/mysqld.pid`,
    `--log-error=${dir}/error.log`,
    "--skip-name-resolve",
    "--innodb-buffer-pool-size=64M",
  ];
  const child = spawn(server, args, { stdio: "ignore", detached: true });
  child.unref();
  for (let i = 0; i < 300; i++) {
    try {
      execFileSync("mariadb-admin", ["--no-defaults", "--protocol=tcp", "-h127.0.0.1", `-P${port}`, "-uroot", "ping"], { stdio: "ignore" });
      return;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  throw new Error(`MariaDB did not come back on port ${port}`);
}

// Reads the database directly (the mariadb client as root over TCP): the rows of one query, each
// an array of column texts (NULL reads "NULL").
export function sql(port, database, query) {
  const out = execFileSync(
    "mariadb",
    ["--no-defaults", "--protocol=tcp", "-h127.0.0.1", `-P${port}`, "-uroot", "--batch", "--skip-column-names", database, "-e", query],
    { encoding: "utf8" },
  );
  return out
    .split("\n")
    .filter((l) => l !== "")
    .map((l) => l.split("\t"));
}

// One serving program on a fresh database of its own and one browser page at 1366×768, with the
// helpers the tests of the record screens share. `start` and `stop` go to `before` and `after`.
export function recordScreens(tag) {
  const s = {
    async start() {
      s.db = sharedOrOwnMariaDB();
      s.dataDir = tempDir("kel-e2e-data-");
      s.dbName = uniqueDbName(tag);
      s.server = await startServer({
        dataDir: s.dataDir,
        env: { KASIR_DB_HOST: "127.0.0.1", KASIR_DB_PORT: String(s.db.port), KASIR_DB_USER: "root", KASIR_DB_PASSWORD: "", KASIR_DB_NAME: s.dbName },
      });
      s.browser = await launchBrowser();
      s.page = await s.browser.newPage({ viewport: { width: 1366, height: 768 } });
      await s.page.goto(s.server.url);
    },
    async stop() {
      await s.browser?.close();
      await s.server?.stop();
      s.db?.stop();
      if (s.dataDir) rmSync(s.dataDir, { recursive: true, force: true });
    },
    query: (q) => sql(s.db.port, s.dbName, q),
    dialog: () => s.page.getByRole("dialog"),
    banner: () => s.page.locator(".list-screen > .banner"),
    row: (text) => s.page.locator("table.grid tbody tr", { hasText: text }),
    field: (label) => s.dialog().getByLabel(label, { exact: true }),
    // Opens a view afresh (nothing kept from an earlier visit) and waits until its first load, of
    // which `op` is a part, has answered and is shown.
    async open(key, op) {
      await s.page.goto("about:blank");
      const answered = s.page.waitForResponse((r) => r.url().endsWith(`/api/${op}`));
      await s.page.goto(`${s.server.base}/#/${key}`);
      await answered;
      await s.page.waitForFunction(() => !document.querySelector(".toolbar .spin"));
    },
    // The screen's banner shows exactly `text`, green (`ok`) or red.
    async expectBanner(text, ok = true) {
      await s.page.locator(`.list-screen > .banner.${ok ? "ok" : "fail"}`, { hasText: text }).waitFor({ timeout: 5000 });
      assert.equal(await s.banner().textContent(), text);
    },
  };
  return s;
}

// Key events as a keyboard sends them over the DevTools protocol, for one character or key name.
function keyEvent(key, ctrl) {
  if (key === "Enter") return { key, code: "Enter", windowsVirtualKeyCode: 13, text: "\r" };
  if (key === "Tab") return { key, code: "Tab", windowsVirtualKeyCode: 9 };
  const upper = key.toUpperCase();
  const code = /^[0-9]$/.test(key) ? `Digit${key}` : /^[A-Z]$/.test(upper) ? `Key${upper}` : key === " " ? "Space" : "";
  const vk = /^[0-9A-Z ]$/.test(upper) ? upper.charCodeAt(0) : key === "*" ? 106 : key === "-" ? 189 : 0;
  return ctrl ? { key, code, windowsVirtualKeyCode: vk, modifiers: 2 } : { key, code, windowsVirtualKeyCode: vk, text: key, unmodifiedText: key };
}

// A keyboard-wedge barcode scanner on `page`: the characters of `text` and then the end keys, each
// key pressed `gapMs` after the one before (a whole number drawn from the range, the same for the
// same `seed`). Every key carries the time it was pressed, as a real keyboard's events do, and is
// sent at that pace; a page busy drawing reads the keys late but sees when they were pressed.
// `end` lists the end keys ("Enter", "Tab", "Ctrl+J"); `prefix` goes before the text.
const scannerSessions = new WeakMap();
// When the scanner last pressed a key on a page (Date.now()).
const lastScannerKey = new WeakMap();
export async function scanner(page, text, { gapMs = [5, 10], end = ["Enter"], prefix = "", seed = text.length } = {}) {
  let cdp = scannerSessions.get(page);
  if (!cdp) {
    cdp = await page.context().newCDPSession(page);
    scannerSessions.set(page, cdp);
  }
  let state = seed >>> 0 || 1;
  const gap = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return gapMs[0] + Math.floor((state / 2147483648) * (gapMs[1] - gapMs[0] + 1));
  };
  const keys = [...(prefix + text)].map((k) => [k, false]).concat(end.map((k) => (k === "Ctrl+J" ? ["j", true] : [k, false])));
  let at = Date.now();
  for (const [key, ctrl] of keys) {
    at += gap();
    const wait = at - Date.now();
    if (wait > 0) await new Promise((r) => setTimeout(r, wait));
    const ev = keyEvent(key, ctrl);
    await cdp.send("Input.dispatchKeyEvent", { type: ev.text ? "keyDown" : "rawKeyDown", ...ev, timestamp: at / 1000 });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: ev.key, code: ev.code, windowsVirtualKeyCode: ev.windowsVirtualKeyCode, modifiers: ev.modifiers ?? 0, timestamp: (at + 1) / 1000 });
  }
  lastScannerKey.set(page, at);
}

// The soonest a person presses a key after the scanner's last one: a person reacts and types 60 ms
// a key and slower. A key that follows a scan sooner is the scanner's own (a second end key, the
// line feed after a carriage return), and the page swallows it with the scan.
const PERSON_GAP_MS = 80;

// A key pressed by a person on `page`, at a person's pace after whatever the scanner sent.
export async function personPress(page, key) {
  const wait = (lastScannerKey.get(page) ?? -Infinity) + PERSON_GAP_MS - Date.now();
  if (wait > 0) await new Promise((r) => setTimeout(r, wait));
  await page.keyboard.press(key);
}

// The cashier screen, as the tests that drive it see it.
export const kasir = {
  // Opened afresh on `page` (its loads done, the scan field focused).
  async open(page, base) {
    await page.goto(`${base}/#/kasir`);
    await page.reload();
    await page.getByTestId("scan").waitFor();
    await page.locator('.k-levels button[data-level="ECERAN"]').waitFor();
    await page.locator('select[aria-label="Pelanggan"] option').nth(3).waitFor({ state: "attached" });
    await page.waitForFunction(() => document.activeElement?.getAttribute("data-testid") === "scan");
  },
  // Until the line of `kode` shows quantity `qty`.
  waitLine(page, kode, qty) {
    return page.waitForFunction(
      ([k, n]) =>
        [...document.querySelectorAll(".k-cart tbody tr:not(.empty-row)")].some((tr) => tr.cells[1]?.textContent === k && tr.cells[4]?.textContent.trim() === String(n)),
      [kode, qty],
    );
  },
  // The receipt has rolled out of the printer.
  async receiptShown(page) {
    await page.getByTestId("receipt").waitFor();
    await page.waitForFunction(() => !document.querySelector(".roll")?.getAnimations().some((a) => a.playState === "running"));
  },
  editorOpen: (page) => page.waitForFunction(() => document.activeElement?.classList.contains("editor")),
  toast: (page, text) => page.locator(".toast", { hasText: text }).first().waitFor({ timeout: 10000 }),
  async chooseCustomer(page, nama) {
    const value = await page.locator('select[aria-label="Pelanggan"] option', { hasText: nama }).getAttribute("value");
    await page.locator('select[aria-label="Pelanggan"]').selectOption(value);
    await kasir.toast(page, `Pelanggan: ${nama}`);
  },
};
