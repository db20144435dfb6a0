// Receipts on a network thermal printer, in Chromium against the real serving program: a fake
// printer started here (a TCP listener that keeps the bytes and answers status requests) takes the
// receipt after a payment; with the printer down the sale still stands and the cashier can print it
// again; the sales history reprints a copy; the printer screen prints a test page.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import net from "node:net";
import { launchBrowser, sharedOrOwnMariaDB, sql, startServer, tempDir, uniqueDbName } from "./support.mjs";

// A printer on 127.0.0.1: every byte it got, as Latin-1 text; one status byte (paper present) per
// DLE EOT request.
function fakePrinter() {
  let data = Buffer.alloc(0);
  const server = net.createServer((sock) => {
    let seen = Buffer.alloc(0);
    let scanned = 0;
    sock.on("data", (b) => {
      data = Buffer.concat([data, b]);
      seen = Buffer.concat([seen, b]);
      for (; scanned + 2 < seen.length; scanned++) {
        if (seen[scanned] === 0x10 && seen[scanned + 1] === 0x04) {
          sock.write(Buffer.from([0x12]));
          scanned += 2;
        }
      }
    });
    sock.on("error", () => {});
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({
        address: `127.0.0.1:${server.address().port}`,
        text: () => data.toString("latin1"),
        clear: () => (data = Buffer.alloc(0)),
        close: () => new Promise((r) => server.close(r)),
      }),
    ),
  );
}

// A port nothing listens on.
function closedPort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

describe("receipt printer", () => {
  let db, server, browser, page, dataDir, dbName, printer, downAddress;

  const q = (statement) => sql(db.port, dbName, statement);
  const num = (statement) => Number(q(statement)[0]?.[0] ?? 0);
  const call = async (op, args = []) => {
    const r = await server.call(op, args);
    assert.equal(r.error, undefined, `${op}: ${r.error}`);
    return r.result;
  };

  async function openKasir() {
    await page.goto(`${server.base}/#/kasir`);
    await page.reload();
    await page.getByTestId("scan").waitFor();
    await page.waitForFunction(() => !document.querySelector('[data-testid="printer"]')?.textContent.endsWith("…"));
  }
  // One cash sale of one item by keyboard; its number.
  async function sell() {
    await page.getByTestId("scan").focus();
    await page.keyboard.type("001234");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.querySelectorAll(".k-cart tbody tr:not(.empty-row)").length === 1);
    await page.keyboard.press("F4");
    await page.getByText("Pembayaran · TUNAI").waitFor();
    await page.keyboard.type("10000");
    await page.keyboard.press("F9");
    await page.getByTestId("receipt").waitFor();
    return page.getByTestId("last-no").textContent();
  }
  async function newSale() {
    await page.keyboard.press("Enter");
    await page.getByTestId("receipt").waitFor({ state: "detached" });
  }

  before(async () => {
    printer = await fakePrinter();
    downAddress = `127.0.0.1:${await closedPort()}`;
    db = sharedOrOwnMariaDB();
    dataDir = tempDir("kel-e2e-printer-");
    dbName = uniqueDbName("printer");
    server = await startServer({
      dataDir,
      env: { KASIR_DB_HOST: "127.0.0.1", KASIR_DB_PORT: String(db.port), KASIR_DB_USER: "root", KASIR_DB_PASSWORD: "", KASIR_DB_NAME: dbName },
    });
    await call("SetSetting", ["printer", "TM-T82 Depan"]);
    await call("SetSetting", ["printer_sambungan", printer.address]);
    await call("SetSetting", ["printer_laci", "1"]);
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    await page.goto(server.url);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    await printer?.close();
    db?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  test("a sale with printing on: the receipt reaches the printer, no error", async () => {
    await openKasir();
    assert.equal(await page.getByTestId("printer").textContent(), "Printer TM-T82 Depan · Siap");
    const no = await sell();
    await page.getByTestId("paid-line").getByText("struk tercetak").waitFor();
    assert.equal(await page.getByTestId("printer-state").textContent(), "Siap");
    const printed = printer.text();
    for (const want of [`No. ${no}`, "TOTAL", "Bayar (TUNAI)", "Terima kasih telah berbelanja"]) assert.ok(printed.includes(want), `printed ${want}:\n${printed}`);
    assert.ok(printed.includes("\x1bp\x00"), "the cash drawer opens");
    assert.ok(printed.includes("\x1dVB"), "the paper is cut");
    assert.equal(await page.locator(".toast.error").count(), 0);
    await newSale();
  });

  test("printer down: red toast with Cetak Ulang, the sale stored once, printed again when it is back", async () => {
    await call("SetSetting", ["printer_sambungan", downAddress]);
    await openKasir();
    assert.equal(await page.getByTestId("printer").textContent(), "Printer TM-T82 Depan · Tidak terhubung");
    const before = num("SELECT COUNT(*) FROM penjualan");
    const no = await sell();
    const toast = page.locator(".toast.error", { hasText: "Struk tidak tercetak: " });
    await toast.waitFor({ timeout: 10000 });
    assert.match(await toast.textContent(), /^Struk tidak tercetak: printer 127\.0\.0\.1:\d+ menolak sambungan/);
    await page.getByTestId("paid-line").getByText("struk tidak tercetak").waitFor();
    assert.equal(num("SELECT COUNT(*) FROM penjualan"), before + 1);
    assert.equal(num(`SELECT COUNT(*) FROM penjualan WHERE id = '${no}'`), 1);

    // The printer is back: "Cetak Ulang" prints that sale.
    await call("SetSetting", ["printer_sambungan", printer.address]);
    printer.clear();
    await toast.getByRole("button", { name: "Cetak Ulang" }).click();
    await page.getByTestId("paid-line").getByText("struk tercetak").waitFor();
    assert.ok(printer.text().includes(`No. ${no}`));
    assert.equal(num("SELECT COUNT(*) FROM penjualan"), before + 1);
    await newSale();
  });

  test("sales history: Cetak Ulang prints a copy", async () => {
    const no = q("SELECT id FROM penjualan ORDER BY id LIMIT 1")[0][0];
    printer.clear();
    await page.goto(`${server.base}/#/penjualan`);
    await page.getByRole("row", { name: new RegExp(no) }).getByRole("button", { name: "Detail" }).click();
    await page.getByRole("button", { name: "Cetak Ulang" }).click();
    await page.getByText(`Salinan struk ${no} tercetak.`).waitFor();
    assert.ok(printer.text().includes("SALINAN"));
    assert.ok(printer.text().includes(`No. ${no}`));
    assert.ok(!printer.text().includes("\x1bp\x00"), "a copy does not open the drawer");
  });

  test("printer screen: a network printer chosen and a test page printed", async () => {
    await call("SetSetting", ["printer_sambungan", ""]);
    printer.clear();
    await page.goto(`${server.base}/#/printer`);
    await page.locator('select[name="sambungan_jenis"]').selectOption("jaringan");
    await page.locator('input[name="printer_sambungan"]').fill(printer.address);
    await page.getByRole("button", { name: "Cetak Tes" }).click();
    await page.getByText("Halaman tes tercetak di TM-T82 Depan").waitFor();
    assert.ok(printer.text().includes("TES CETAK"));
    assert.equal(q("SELECT v FROM settings WHERE k = 'printer_sambungan'")[0][0], printer.address);
  });
});
