// The page's frame against the real serving program and a real database, in Chromium.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import {
  launchBrowser, maybeShot, restartMariaDBOnPort, sharedOrOwnMariaDB, startMariaDB, startServer, stopMariaDB, tempDir,
  uniqueDbName, VERSION,
} from "./support.mjs";

const SHOP = "TOKO UJI SEJAHTERA";

const headerItem = (page) => page.locator(".page-header .crumb-item");
const viewKey = (page) => page.locator("main .view").getAttribute("data-view");
// Waits until the content area shows `key` (renders are asynchronous), then reads it back.
async function expectView(page, key) {
  await page.locator(`main .view[data-view="${key}"]`).waitFor({ timeout: 15000 }).catch(() => {});
  assert.equal(await viewKey(page), key);
}

describe("frame with the database up", () => {
  let db, server, browser, page, dataDir, session;

  before(async () => {
    db = sharedOrOwnMariaDB();
    dataDir = tempDir("kel-e2e-data-");
    server = await startServer({
      dataDir,
      env: { KASIR_DB_HOST: "127.0.0.1", KASIR_DB_PORT: String(db.port), KASIR_DB_USER: "root", KASIR_DB_PASSWORD: "", KASIR_DB_NAME: uniqueDbName("frame") },
    });
    const set = await server.call("SetSetting", ["nama_toko", SHOP]);
    assert.deepEqual(set, { result: null }, server.output());
    session = (await server.call("GetSession")).result;
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.goto(server.url);
    await page.waitForFunction((t) => document.title === t, `Kelantra v${VERSION} \u2014 ${SHOP}`);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    db?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  test("opening the address drops the token and shows the stored shop, cashier and shift", async () => {
    assert.equal(new URL(page.url()).search, "");
    assert.equal(await page.title(), `Kelantra v${VERSION} \u2014 ${SHOP}`);
    assert.equal(await page.locator(".sb-brand .name").textContent(), SHOP);
    assert.equal(session.kasir, "Sari");
    assert.equal(await page.getByTestId("header-session").textContent(), `Sari · ${session.shift}`);
    assert.match(await page.getByTestId("clock").textContent(), /^\d\d:\d\d:\d\d$/);
    assert.equal(await page.locator(".offline-panel").count(), 0);
    await maybeShot(page, "home");
  });

  for (const [hash, label, key] of [
    ["#/produk", "Produk", "produk"],
    ["#produk", "Produk", "produk"],
    ["#/xyz", "Menu Utama", "menu"],
    ["#/laporan-mutasi", "Mutasi Stok", "laporan-mutasi"],
  ]) {
    test(`address ${hash} opens ${key}`, async () => {
      await page.goto(`${server.base}/${hash}`);
      await page.reload();
      assert.equal(await headerItem(page).textContent(), label);
      await expectView(page, key);
      assert.equal(await page.locator(".sb-item.active").getAttribute("data-key"), key);
    });
  }

  test("every sidebar item routes to its own screen and address", async () => {
    await page.goto(`${server.base}/#/menu`);
    const items = await page.locator(".sb-item").evaluateAll((els) => els.map((e) => [e.dataset.key, e.getAttribute("aria-label")]));
    assert.equal(items.length, 29);
    for (const [key, label] of items) {
      await page.locator(`.sb-item[data-key="${key}"]`).click();
      await expectView(page, key);
      assert.equal(new URL(page.url()).hash, `#/${key}`);
      if (key === "kasir") {
        assert.equal(await page.locator(".page-header").count(), 0, "the cashier view draws its own header");
      } else {
        assert.equal(await headerItem(page).textContent(), label);
        assert.ok((await page.locator(`main .view[data-view="${key}"]`).innerText()).trim() !== "", key);
      }
    }
  });

  test("F10 goes to the cashier and back to the home view; back returns", async () => {
    await page.goto(`${server.base}/#/laporan-stok`);
    await page.reload();
    await expectView(page, "laporan-stok");
    await page.keyboard.press("F10");
    await expectView(page, "kasir");
    assert.equal(new URL(page.url()).hash, "#/kasir");
    await page.keyboard.press("F10");
    await expectView(page, "menu");
    await page.goBack();
    await expectView(page, "kasir");
    await page.goBack();
    await expectView(page, "laporan-stok");
  });

  test("folding is kept across a reload and undone by navigating into the group", async () => {
    await page.goto(`${server.base}/#/menu`);
    await page.evaluate(() => localStorage.removeItem("kelantra.sidebar.lipat"));
    await page.reload();
    const heading = page.locator('.sb-group[title="Lipat Laporan"]');
    await heading.click();
    assert.equal(await page.locator('.sb-item[data-key="terlaris"]').count(), 0);
    assert.equal(await page.locator('.sb-group[title="Buka Laporan"]').count(), 1);
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem("kelantra.sidebar.lipat"))), { Laporan: true });

    await page.reload();
    // Wait until the sidebar is drawn before judging what it leaves out.
    await page.locator('.sb-item[data-key="produk"]').waitFor();
    assert.equal(await page.locator('.sb-item[data-key="terlaris"]').count(), 0, "still folded after reload");
    assert.equal(await page.locator('.sb-item[data-key="produk"]').count(), 1);

    await page.goto(`${server.base}/#/terlaris`);
    await expectView(page, "terlaris");
    await page.locator('.sb-item[data-key="terlaris"].active').waitFor({ timeout: 5000 });
    assert.equal(await page.locator('.sb-item[data-key="terlaris"].active').count(), 1);
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem("kelantra.sidebar.lipat"))), { Laporan: false });
  });

  test("a tab without the current token shows one full-page message naming the printed address", async () => {
    // No cookie at all (the address opened without its token), the cookie of an earlier run, and
    // the address an earlier run printed.
    for (const [cookie, address] of [
      [null, "/#/produk"],
      ["token-lama-dari-run-sebelumnya", "/#/produk"],
      [null, "/?token=token-lama-dari-run-sebelumnya"],
    ]) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      if (cookie) await context.addCookies([{ name: "kelantra_token", value: cookie, url: server.base }]);
      const stale = await context.newPage();
      await stale.goto(`${server.base}${address}`);
      const panel = stale.locator(".access-refused");
      await panel.waitFor();
      assert.match(await panel.textContent(), /HALAMAN INI SUDAH TIDAK BERLAKU/);
      assert.match(await panel.textContent(), /\[SERVER\]/);
      assert.equal(await stale.getByTestId("access-address").textContent(), `${server.base}/?token=\u2026`);
      assert.equal(await stale.locator(".sidebar").count(), 0, "no frame with default names");
      assert.equal(await stale.locator(".page-header").count(), 0);
      await maybeShot(stale, `stale-${cookie ? "cookie" : address.includes("token") ? "address" : "none"}`);
      await context.close();
    }
    // The program is unharmed: its own address still opens the frame with the stored shop.
    assert.equal((await server.call("GetSession")).result.namaToko, SHOP);
    await page.goto(`${server.base}/#/menu`);
    await page.locator(".sb-brand .name").waitFor();
    assert.equal(await page.locator(".access-refused").count(), 0);
  });

  test("the collapsed sidebar shows every item as an icon and expanding restores folding", async () => {
    await page.goto(`${server.base}/#/menu`);
    await page.locator('.sb-group[title="Lipat Stok"]').click();
    assert.equal(await page.locator('.sb-item[data-key="mutasi"]').count(), 0);
    await page.getByRole("button", { name: "Ciutkan menu" }).click();
    await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().width === 62);
    assert.equal(await page.locator(".sb-item").count(), 29);
    assert.equal(await page.locator('.sb-item[data-key="mutasi"]').getAttribute("title"), "Mutasi Stok");
    assert.equal(await page.locator(".sb-item span").count(), 0, "no labels while collapsed");
    await maybeShot(page, "collapsed");
    await page.getByRole("button", { name: "Lebarkan menu" }).click();
    await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().width === 236);
    assert.equal(await page.locator('.sb-item[data-key="mutasi"]').count(), 0);
    await page.locator('.sb-group[title="Buka Stok"]').click();
  });
});

describe("frame with the database down", () => {
  let dbDir, dbPort, server, browser, page, dataDir;

  before(async () => {
    dbDir = tempDir("kel-e2e-offdb-");
    const db = startMariaDB(dbDir);
    dbPort = db.port;
    db.stop();
    dataDir = tempDir("kel-e2e-offdata-");
    server = await startServer({
      dataDir,
      env: { KASIR_DB_HOST: "127.0.0.1", KASIR_DB_PORT: String(dbPort), KASIR_DB_USER: "root", KASIR_DB_PASSWORD: "", KASIR_DB_NAME: "kel_e2e_offline" },
    });
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    stopMariaDB(dbDir);
    rmSync(dbDir, { recursive: true, force: true });
    rmSync(dataDir, { recursive: true, force: true });
  });

  test("offline screen for every view but the connection settings, then the chosen view after Coba Lagi", async () => {
    await page.goto(server.url);
    await page.goto(`${server.base}/#/produk`);
    await page.reload();
    const panel = page.locator(".offline-panel");
    await panel.waitFor();
    assert.match(await panel.textContent(), /DATABASE TIDAK TERHUBUNG/);
    assert.equal(await page.getByTestId("offline-server").textContent(), `127.0.0.1:${dbPort}`);
    assert.match(await panel.textContent(), /kel_e2e_offline/);
    // The advice fits a Linux PC whose database is a separate server (named by the environment).
    await page.waitForFunction(() => document.querySelector(".offline-panel")?.textContent.includes("systemctl"));
    assert.match(await panel.textContent(), /sudo systemctl start mariadb/);
    assert.doesNotMatch(await panel.textContent(), /services\.msc|Win \+ R/);
    assert.equal(await page.locator(".page-header").count(), 0);
    await page.waitForFunction((t) => document.title === t, `Kelantra v${VERSION} \u2014 KELANTRA`, { timeout: 5000 }).catch(() => {});
    assert.equal(await page.title(), `Kelantra v${VERSION} \u2014 KELANTRA`);
    await maybeShot(page, "offline");

    for (const key of ["pelanggan", "kasir", "menu", "laporan-stok"]) {
      await page.locator(`.sb-item[data-key="${key}"]`).click();
      assert.equal(await panel.count(), 1, `offline screen on ${key}`);
    }

    await page.getByRole("button", { name: "Atur Koneksi" }).click();
    assert.equal(new URL(page.url()).hash, "#/koneksi");
    assert.equal(await panel.count(), 0);
    assert.equal(await headerItem(page).textContent(), "Koneksi Database");

    await page.locator('.sb-item[data-key="produk"]').click();
    await panel.waitFor();

    // Still down: the retry keeps the offline screen.
    await page.getByRole("button", { name: "Coba Lagi" }).click();
    await page.waitForFunction(() => !document.querySelector(".offline .btn.primary")?.hasAttribute("disabled"));
    assert.equal(await panel.count(), 1);

    await restartMariaDBOnPort(dbDir, dbPort);
    await page.evaluate(() => (window.__noReload = true));
    await page.getByRole("button", { name: "Coba Lagi" }).click();
    await page.locator('main .view[data-view="produk"]').waitFor();
    assert.equal(await panel.count(), 0);
    assert.equal(await headerItem(page).textContent(), "Produk");
    assert.equal(await page.evaluate(() => window.__noReload), true, "the page was not reloaded");
  });
});
