// The connection screen while the shop's database server is down: the frame shows it alone, and a
// corrected configuration saved there brings the whole page back. The server that is down is this
// file's own; the corrected configuration points at the run's server.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { launchBrowser, maybeShot, sharedOrOwnMariaDB, startMariaDB, startServer, stopMariaDB, tempDir, uniqueDbName, writeConfig } from "./support.mjs";

describe("connection screen with the database down", () => {
  let own, ownDir, target, server, browser, page, dataDir;
  const dbName = uniqueDbName("conn");

  before(async () => {
    ownDir = tempDir("kel-e2e-conndb-");
    own = startMariaDB(ownDir);
    own.stop(); // the shop's server is down before the program starts
    target = sharedOrOwnMariaDB();
    dataDir = tempDir("kel-e2e-conn-");
    writeConfig(dataDir, { host: "127.0.0.1", port: own.port, user: "root", password: "", database: dbName });
    server = await startServer({ dataDir });
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    await page.goto(server.url);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    stopMariaDB(ownDir);
    rmSync(ownDir, { recursive: true, force: true });
    target?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  test("offline: only the connection screen; a corrected configuration brings the page back", async () => {
    await page.goto(`${server.base}/#/produk`);
    await page.reload();
    const offline = page.locator(".offline-panel");
    await offline.waitFor();

    await page.getByRole("button", { name: "Atur Koneksi" }).click();
    const status = page.getByTestId("conn-status");
    await status.getByText("terputus").waitFor({ timeout: 30000 });
    assert.equal(await offline.count(), 0);
    const text = await status.textContent();
    assert.match(text, new RegExp(`127\\.0\\.0\\.1:${own.port}`));
    assert.match(text, new RegExp(dbName));
    assert.match(await status.getAttribute("class"), /danger/);
    assert.equal(await page.locator('input[name="port"]').inputValue(), String(own.port));
    await maybeShot(page, "koneksi-offline");

    // Still pointing at the stopped server: the save is refused with the program's text and the
    // frame keeps the offline screen for the other views.
    await page.getByRole("button", { name: "Simpan" }).click();
    const refused = page.locator("main .banner.fail");
    await refused.waitFor({ timeout: 60000 });
    assert.match(await refused.textContent(), /^config disimpan, tapi database baru tidak bisa dibuka/);

    await page.locator('input[name="port"]').fill(String(target.port));
    await page.getByRole("button", { name: "Simpan" }).click();
    await page.locator("main .banner.ok", { hasText: "Konfigurasi disimpan dan koneksi baru sudah aktif." }).waitFor({ timeout: 60000 });
    await status.getByText("aktif").waitFor();
    const cfg = JSON.parse(readFileSync(path.join(dataDir, "config.json"), "utf8"));
    assert.equal(cfg.db.port, target.port);
    assert.equal(cfg.db.database, dbName);

    // The frame's retry ran: every view is back without reloading the page.
    await page.evaluate(() => (window.__noReload = true));
    await page.locator('.sb-item[data-key="produk"]').click();
    await page.locator('main .view[data-view="produk"]').waitFor();
    assert.equal(await offline.count(), 0);
    assert.equal(await page.evaluate(() => window.__noReload), true);
  });
});
