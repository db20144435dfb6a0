// The cashier screen and the checkout price a sale alike, against the real serving program and a
// real database, in Chromium: the amount the screen shows is the amount stored (a level price, a
// product promotion, a sale-wide promotion and a GOLD customer); a screen whose promotions are out
// of date is refused with the difference; and an answer lost between the program and the page is
// settled by the payment's request key, stored or not, without a second sale.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { launchBrowser, maybeShot, scanner, sharedOrOwnMariaDB, sql, startServer, tempDir, uniqueDbName } from "./support.mjs";

const UNKNOWN = "Hasil pembayaran belum pasti — sedang diperiksa";

describe("cashier pricing", () => {
  let db, server, browser, page, dataDir, dbName;

  const q = (statement) => sql(db.port, dbName, statement);
  const num = (statement) => Number(q(statement)[0]?.[0] ?? NaN);
  const sales = () => num("SELECT COUNT(*) FROM penjualan");
  const call = async (op, args = []) => {
    const r = await server.call(op, args);
    assert.equal(r.error, undefined, `${op}: ${r.error}`);
    return r.result;
  };
  const promo = (kode, fields) => ({
    id: 0, kode, nama: kode, tipe: "PERSEN", nilai: 0, scope: "TOTAL", produkKode: "", kategori: "", minTotal: 0, minQty: 0,
    levelId: null, dari: "", sampai: "", aktif: 1, ...fields,
  });

  async function openKasir() {
    await page.goto(`${server.base}/#/kasir`);
    await page.reload();
    await page.getByTestId("scan").waitFor();
    await page.locator('.k-levels button[data-level="ECERAN"]').waitFor();
    await page.locator('select[aria-label="Pelanggan"] option').nth(3).waitFor({ state: "attached" });
    await page.waitForFunction(() => document.activeElement?.getAttribute("data-testid") === "scan");
  }
  // A scanner's code into the scan field.
  async function scan(text) {
    await page.getByTestId("scan").focus();
    await scanner(page, text);
  }
  // Until the line of `kode` shows quantity `qty` at price `harga` (as the screen writes it).
  async function waitLine(kode, qty, harga) {
    await page.waitForFunction(
      ([k, n, h]) =>
        [...document.querySelectorAll(".k-cart tbody tr:not(.empty-row)")].some(
          (tr) => tr.cells[1]?.textContent === k && tr.cells[4]?.textContent.trim() === String(n) && tr.cells[3]?.textContent === h,
        ),
      [kode, qty, harga],
    );
  }
  const amount = () => page.getByTestId("amount").getAttribute("aria-label");
  async function toast(text) {
    await page.locator(".toast", { hasText: text }).first().waitFor({ timeout: 5000 });
  }
  async function chooseCustomer(nama) {
    const value = await page.locator('select[aria-label="Pelanggan"] option', { hasText: nama }).getAttribute("value");
    await page.locator('select[aria-label="Pelanggan"]').selectOption(value);
    await toast(`Pelanggan: ${nama}`);
  }
  // Cash, the exact amount due, confirmed with F9.
  async function payExact() {
    await page.keyboard.press("F4");
    await page.getByRole("button", { name: "Uang Pas" }).click();
    await page.keyboard.press("F9");
  }
  async function receiptShown() {
    await page.getByTestId("receipt").waitFor();
    await page.waitForFunction(() => !document.querySelector(".roll")?.getAnimations().some((a) => a.playState === "running"));
  }
  async function closeReceipt() {
    await page.keyboard.press("Enter");
    await page.getByTestId("receipt").waitFor({ state: "detached" });
  }

  before(async () => {
    db = sharedOrOwnMariaDB();
    dataDir = tempDir("kel-e2e-harga-");
    dbName = uniqueDbName("harga");
    server = await startServer({
      dataDir,
      env: { KASIR_DB_HOST: "127.0.0.1", KASIR_DB_PORT: String(db.port), KASIR_DB_USER: "root", KASIR_DB_PASSWORD: "", KASIR_DB_NAME: dbName },
    });
    await call("SetHargaLevel", ["001234", "GOLD", 3000]);
    await call("SavePromosi", [promo("MIE10", { scope: "PRODUK", produkKode: "001234", tipe: "PERSEN", nilai: 10 })]);
    await call("SavePromosi", [promo("HEMAT2RB", { tipe: "NOMINAL", nilai: 2000, minTotal: 10000 })]);
    await call("SavePromosi", [promo("LEWAT", { tipe: "PERSEN", nilai: 50, sampai: "2020-01-01 00:00:00" })]);
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    await page.goto(server.url);
    await openKasir();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (db && dbName) q(`DROP DATABASE IF EXISTS ${dbName}`);
    db?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  test("a level price, a product promotion, a sale-wide promotion and a GOLD customer: the screen's total is stored", async () => {
    const agus = num("SELECT id FROM pelanggan WHERE kode = 'PL-0003'");
    q(`UPDATE pelanggan SET poin = 0 WHERE id = ${agus}`);
    // Agus's level buys at the GOLD price level: Mi Goreng at 3 000, Teh Botol at its own 4 000.
    await chooseCustomer("Agus Pratama");
    await page.locator('.k-levels button.on[data-level="GOLD"]').waitFor();
    await scan("5*001234");
    await scan("2*001235");
    await waitLine("001234", 5, "3.000");
    await waitLine("001235", 2, "4.000");
    // 23 000 less 10 % of Mi Goreng (1 500), less 2 000 off the sale, less Agus's 10 % of 19 500
    // (1 950); PPN round(17 550 × 0.11) = 1 931.
    await page.waitForFunction(() => document.querySelector("[data-testid=amount]")?.getAttribute("aria-label") === "19.481");
    await maybeShot(page, "kasir-harga-gold");
    const before = sales();
    await payExact();
    await receiptShown();
    const no = await page.getByTestId("last-no").textContent();
    assert.equal(sales(), before + 1);
    assert.deepEqual(q(`SELECT subtotal, diskon, ppn, total, bayar, kembali FROM penjualan WHERE id = '${no}'`), [
      ["23000", "5450", "1931", "19481", "19481", "0"],
    ]);
    assert.deepEqual(q(`SELECT kode, harga, qty, disc, total FROM penjualan_item WHERE penjualan_id = '${no}' ORDER BY id`), [
      ["001234", "3000", "5", "0", "15000"],
      ["001235", "4000", "2", "0", "8000"],
    ]);
    // floor(19 481 / 10 000 × 1.5) = 2 points.
    assert.deepEqual(q(`SELECT masuk, poin FROM mutasi_poin WHERE ref_id = '${no}'`), [["1", "2"]]);
    await closeReceipt();
    await chooseCustomer("Umum");
  });

  test("a promotion saved after the screen opened: the sale is refused with the difference, then priced anew", async () => {
    await openKasir();
    await scan("001237");
    await waitLine("001237", 1, "15.000");
    // 15 000 less 2 000 off the sale; PPN 1 430.
    await page.waitForFunction(() => document.querySelector("[data-testid=amount]")?.getAttribute("aria-label") === "14.430");
    await call("SavePromosi", [promo("EKSTRA5", { tipe: "PERSEN", nilai: 5 })]);
    const before = sales();
    await payExact();
    await toast("diskon tidak cocok: Rp 2.000 di kasir, Rp 2.750 menurut data toko — muat ulang kasir");
    assert.equal(await page.getByTestId("pay-confirm").isEnabled(), true, "the dialog stays, confirmable again");
    assert.equal(sales(), before);

    // Opened again, the screen knows the promotion: 15 000 less 2 000 and 750; PPN round(1 347.5).
    await openKasir();
    await scan("001237");
    await waitLine("001237", 1, "15.000");
    await page.waitForFunction(() => document.querySelector("[data-testid=amount]")?.getAttribute("aria-label") === "13.598");
    await payExact();
    await receiptShown();
    const no = await page.getByTestId("last-no").textContent();
    assert.deepEqual(q(`SELECT diskon, ppn, total FROM penjualan WHERE id = '${no}'`), [["2750", "1348", "13598"]]);
    await closeReceipt();
    await call("DeletePromosi", ["EKSTRA5"]);
  });

  test("an answer lost on its way to the screen: the outcome is checked by the key, and the sale shown once", async () => {
    await openKasir();
    await scan("001236");
    await waitLine("001236", 1, "3.500");
    const before = sales();
    let key = "";
    // The program stores the sale, but its answer never reaches the page; the first question about
    // it gets no answer either.
    await page.route("**/api/PayAndPrint", async (route) => {
      key = JSON.parse(route.request().postData())[0].kunciPermintaan;
      await route.fetch();
      await route.abort("failed");
    });
    let asked = 0;
    await page.route("**/api/HasilPembayaran", async (route) => (++asked === 1 ? route.abort("failed") : route.continue()));
    await payExact();
    await page.getByTestId("pay-notice").getByText(UNKNOWN).waitFor();
    assert.equal(await page.getByTestId("pay-confirm").isDisabled(), true, "no second payment while the outcome is unknown");
    await maybeShot(page, "kasir-belum-pasti");
    await receiptShown();
    await page.unrouteAll();
    const no = await page.getByTestId("last-no").textContent();
    assert.equal(sales(), before + 1);
    assert.equal(q(`SELECT id FROM penjualan WHERE kunci_permintaan = '${key}'`)[0]?.[0], no);
    assert.ok(asked >= 2, `asked ${asked} times`);
    await closeReceipt();
  });

  test("a payment that never reached the program: found not stored, paid again with the same key, stored once", async () => {
    await openKasir();
    await scan("001236");
    await waitLine("001236", 1, "3.500");
    const before = sales();
    const keys = [];
    await page.route("**/api/PayAndPrint", async (route) => {
      keys.push(JSON.parse(route.request().postData())[0].kunciPermintaan);
      await (keys.length === 1 ? route.abort("failed") : route.continue());
    });
    await payExact();
    await toast("Pembayaran tidak tersimpan — silakan bayar lagi");
    await page.getByTestId("pay-confirm").and(page.locator(":enabled")).waitFor();
    assert.equal(sales(), before);
    // Another amount typed this time: still the same payment, the same key.
    await page.getByRole("button", { name: "+10.000" }).click();
    await page.keyboard.press("F9");
    await receiptShown();
    await page.unrouteAll();
    assert.equal(sales(), before + 1);
    assert.equal(keys.length, 2);
    assert.equal(keys[1], keys[0]);
    const no = await page.getByTestId("last-no").textContent();
    assert.deepEqual(q(`SELECT kunci_permintaan, kembali FROM penjualan WHERE id = '${no}'`), [[keys[0], "10000"]]);
    await closeReceipt();
  });
});
