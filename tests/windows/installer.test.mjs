// The installer in a fresh Wine prefix: a silent install puts the program, its marker, the
// shortcuts and the data folder in place; the installed program starts without a database, answers,
// and keeps its data in ProgramData\Kelantra\settings; on its first start the connection screen
// takes an existing server (the run's MariaDB over TCP), tests it and writes config.json there; the
// silent uninstaller removes the program and leaves the shop's data.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { existsSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { launchBrowser, maybeShot, root, sharedOrOwnMariaDB, sql, tempDir, uniqueDbName } from "../e2e/support.mjs";

const wine = path.join(root, "scripts", "wine.sh");
const setup = process.env.KEL_SETUP;

describe("installer", () => {
  let prefix, db, dbName, program, browser;
  const drive = () => path.join(prefix, "drive_c");
  const installed = (...p) => path.join(drive(), "Program Files", "Kelantra", ...p);
  const settings = (...p) => path.join(drive(), "ProgramData", "Kelantra", "settings", ...p);
  const env = () => {
    // The installed program as the shop starts it: nothing of the test's environment names a database.
    const e = { ...process.env, WINEPREFIX: prefix };
    for (const k of Object.keys(e)) if (k.startsWith("KASIR_")) delete e[k];
    return e;
  };
  const inWine = (args) => execFileSync(wine, args, { env: env(), stdio: ["ignore", "pipe", "pipe"], timeout: 300000 });

  before(() => {
    assert.ok(setup && existsSync(setup), `installer not found: ${setup} (set KEL_SETUP)`);
    prefix = tempDir("kel-wine-");
    db = sharedOrOwnMariaDB();
    dbName = uniqueDbName("setup");
  });

  after(async () => {
    await browser?.close();
    if (program && program.exitCode === null) program.kill("SIGKILL");
    db?.stop();
    try {
      execFileSync("wineserver", ["-k"], { env: env() });
    } catch {
      // no server left in that prefix
    }
    rmSync(prefix, { recursive: true, force: true });
  });

  test("a silent install puts program, marker, shortcuts and data folder in place", () => {
    inWine([setup, "/S"]);
    // The default installer stub of NSIS would fail quietly under a 64-bit Wine: what counts is
    // what got installed.
    for (const f of ["kelantra.exe", "kelantra.ico", "installed.marker", "uninstall.exe"]) assert.ok(existsSync(installed(f)), `${f} missing`);
    assert.ok(existsSync(path.join(drive(), "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", "Kelantra", "Kelantra.lnk")));
    assert.ok(existsSync(path.join(drive(), "users", "Public", "Desktop", "Kelantra.lnk")));
    assert.ok(existsSync(settings()), "the data folder is made by the installer");
    assert.ok(!existsSync(settings("config.json")), "the installer writes no configuration");
  });

  test("the installed program starts, answers and asks for a server on its first start", async () => {
    program = spawn(wine, ["C:\\Program Files\\Kelantra\\kelantra.exe", "--serve", "--port", "0"], { env: env(), stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    const started = await new Promise((resolve, reject) => {
      program.stdout.on("data", (b) => {
        out += b.toString();
        const m = out.match(/\[SERVER\] (http:\/\/127\.0\.0\.1:(\d+)\/\?token=(\w+))/);
        if (m) resolve({ url: m[1], base: `http://127.0.0.1:${m[2]}`, token: m[3] });
      });
      program.stderr.on("data", (b) => (out += b.toString()));
      program.once("exit", (code) => reject(new Error(`kelantra.exe ended (${code}):\n${out}`)));
    });
    const answer = async (op, args = []) => {
      const r = await fetch(`${started.base}/api/${op}`, { method: "POST", headers: { Authorization: `Bearer ${started.token}` }, body: JSON.stringify(args) });
      return r.json();
    };
    const call = async (op, args = []) => (await answer(op, args)).result;
    const info = await call("GetDBInfo");
    assert.equal(info.serverVer, "tidak terhubung");
    const cfg = await call("GetConfig");
    assert.equal(cfg.path, "C:\\ProgramData\\Kelantra\\settings\\config.json");

    // The connection screen takes the shop's existing server, tests it and writes config.json.
    sql(db.port, "mysql", `CREATE DATABASE ${dbName}`);
    browser = await launchBrowser();
    const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    await page.goto(started.url);
    await page.locator(".offline-panel").waitFor();
    // What needs the database answers why it is not open: this installation has no configuration yet.
    assert.match((await answer("GetLaporanPenjualan", ["", ""])).error ?? "", /^config installer tidak ditemukan di C:\\ProgramData\\Kelantra\\settings\\config\.json/);
    await page.getByRole("button", { name: "Atur Koneksi" }).click();
    await page.locator('input[name="host"]').fill("127.0.0.1");
    await page.locator('input[name="port"]').fill(String(db.port));
    await page.locator('input[name="user"]').fill("root");
    await page.locator('input[name="database"]').fill(dbName);
    await page.getByRole("button", { name: "Uji Koneksi" }).click();
    await page.locator("main .banner.ok", { hasText: "Koneksi berhasil ke MySQL" }).waitFor({ timeout: 60000 });
    await maybeShot(page, "windows-koneksi-pertama");
    await page.getByRole("button", { name: "Simpan" }).click();
    await page.locator("main .banner.ok", { hasText: "Konfigurasi disimpan dan koneksi baru sudah aktif." }).waitFor({ timeout: 120000 });
    const written = JSON.parse(readFileSync(settings("config.json"), "utf8"));
    assert.deepEqual(
      { host: written.db.host, port: written.db.port, user: written.db.user, database: written.db.database },
      { host: "127.0.0.1", port: db.port, user: "root", database: dbName },
    );
    assert.notEqual((await call("GetDBInfo")).serverVer, "tidak terhubung");
    assert.ok(Number(sql(db.port, dbName, "SELECT COUNT(*) FROM produk")[0][0]) > 0, "the shop's tables were made on the first connection");

    await browser.close();
    browser = undefined;
    await new Promise((res) => {
      program.once("exit", res);
      program.kill("SIGTERM");
    });
  });

  test("the silent uninstaller removes the program and keeps the shop's data", async () => {
    inWine([installed("uninstall.exe"), "/S"]);
    // The uninstaller works from a copy of itself in the temporary folder and returns at once.
    for (let i = 0; i < 600 && existsSync(installed("kelantra.exe")); i++) await new Promise((r) => setTimeout(r, 100));
    assert.ok(!existsSync(installed("kelantra.exe")), "the program stays after uninstalling");
    assert.ok(!existsSync(path.join(drive(), "users", "Public", "Desktop", "Kelantra.lnk")));
    assert.ok(existsSync(settings("config.json")), "the shop's configuration is gone");
  });
});
