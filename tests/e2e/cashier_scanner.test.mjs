// The cashier screen with a barcode scanner that types wherever the focus is, against the real
// serving program and database, in Chromium: the scanner is simulated as a keyboard whose keys are
// pressed 5–10 ms apart (with their own time stamps, as a real keyboard's events have), a person as
// keys 80 ms apart. Every scan either adds its product or is refused; no amount, quantity or
// discount stored ever comes from one. Also the limits shown before sending, the focus coming back
// to the scan field, Tab kept inside dialogs, the product search's Enter, the due date typed
// DD/MM/YYYY, the scanner's settings, and the receipt on screens of two sizes.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { kasir, launchBrowser, maybeShot, personPress, scanner, sharedOrOwnMariaDB, sql, startServer, tempDir, uniqueDbName } from "./support.mjs";

const REFUSED = "Selesaikan pembayaran dulu — scan tidak dimasukkan";
const EXTRA = 20; // products added to the sample shop, for a receipt of 40 lines

describe("cashier screen and a barcode scanner", () => {
  let db, server, browser, page, dataDir, dbName;
  // Every product by code: { kode, barcode, nama, harga, stok }.
  const products = new Map();
  // Every code the scanner sent, as a number: none may turn up in a stored amount or quantity.
  const scannedNumbers = new Set();

  const q = (statement) => sql(db.port, dbName, statement);
  const num = (statement) => Number(q(statement)[0]?.[0] ?? NaN);
  const sales = () => num("SELECT COUNT(*) FROM penjualan");
  const holds = () => num("SELECT COUNT(*) FROM hold");
  const call = async (op, args = []) => {
    const r = await server.call(op, args);
    assert.equal(r.error, undefined, `${op}: ${r.error}`);
    return r.result;
  };
  const barcode = (kode) => products.get(kode).barcode || kode;

  // The scanner reads a product's barcode (or any text) with the focus wherever it is.
  async function scanCode(p, text, opts = {}) {
    if (/^\d+$/.test(text)) scannedNumbers.add(Number(text));
    await scanner(p, text, opts);
  }
  const scanProduct = (p, kode, opts) => scanCode(p, barcode(kode), opts);

  const openKasir = (p) => kasir.open(p, server.base);
  const { waitLine, receiptShown, editorOpen, toast, chooseCustomer } = kasir;
  // The cart as a map from code to quantity.
  const cart = (p) =>
    p.locator(".k-cart tbody tr:not(.empty-row)").evaluateAll((trs) => Object.fromEntries(trs.map((tr) => [tr.cells[1].textContent, Number(tr.cells[4].textContent.trim())])));
  const lineCount = (p, n) => p.waitForFunction((k) => document.querySelectorAll(".k-cart tbody tr:not(.empty-row)").length === k, n);
  const focused = (p) => p.evaluate(() => document.activeElement?.getAttribute("data-testid") || document.activeElement?.getAttribute("aria-label") || document.activeElement?.tagName);
  const scanFocused = (p) => p.waitForFunction(() => document.activeElement?.getAttribute("data-testid") === "scan");
  const noToast = (p, text) => p.waitForFunction((t) => ![...document.querySelectorAll(".toast")].some((x) => x.textContent.includes(t)), text, { timeout: 10000 });
  // A product scanned into the scan field and its line shown.
  async function addByScan(p, kode, qty = 1) {
    await p.getByTestId("scan").focus();
    await scanProduct(p, kode);
    await waitLine(p, kode, qty);
  }
  // No stored amount, quantity or discount of any sale or held cart is a number the scanner sent.
  function noScannedNumberStored() {
    const stored = [
      ...q("SELECT total, bayar, kembali, dibayar, subtotal, diskon FROM penjualan"),
      ...q("SELECT qty, disc, harga, total FROM penjualan_item"),
      ...q("SELECT jumlah FROM pembayaran_piutang"),
    ].flat();
    for (const row of q("SELECT payload FROM hold")) {
      const t = JSON.parse(row[0]);
      stored.push(t.totalAkhir, t.bayar, t.subtotal, t.diskon, ...t.items.flatMap((l) => [l.qty, l.disc, l.harga, l.total]));
    }
    for (const v of stored) assert.ok(!scannedNumbers.has(Number(v)), `a scanned number was stored: ${v}`);
  }

  before(async () => {
    db = sharedOrOwnMariaDB();
    dataDir = tempDir("kel-e2e-scanner-");
    dbName = uniqueDbName("scanner");
    server = await startServer({
      dataDir,
      env: { KASIR_DB_HOST: "127.0.0.1", KASIR_DB_PORT: String(db.port), KASIR_DB_USER: "root", KASIR_DB_PASSWORD: "", KASIR_DB_NAME: dbName },
    });
    for (let i = 1; i <= EXTRA; i++) {
      const kode = `KX${String(i).padStart(3, "0")}`;
      await call("SaveProduct", [
        { kode, barcode: `2000000000${String(i).padStart(3, "0")}`, nama: `Produk Tambahan ${i}`, kategori: "", satuan: "Pcs", hargaBeli: 1000, hargaJual: 1500 + 100 * i, stok: 50, stokMin: 1, aktif: 1 },
      ]);
    }
    for (const p of (await call("SearchProducts", [""])) ?? []) products.set(p.kode, p);
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    await page.goto(server.url);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    db?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  // Where the focus is when the scan comes, and what becomes of it. `arrange` brings a freshly
  // opened screen into the state (001234 is the product already in the cart where one is needed);
  // `check` looks at what the state kept. A refused scan leaves cart, dialog and database as they
  // were; an added one leaves the focus in the scan field.
  const A = "001234";
  const B = "001235";
  const focusStates = [
    { name: "the scan field", arrange: async () => {}, outcome: "added" },
    {
      name: "the quantity editor, opened by Enter on the selected row",
      arrange: async (p) => {
        await addByScan(p, A);
        await personPress(p, "Enter");
        await editorOpen(p);
      },
      outcome: "added",
      check: async (p) => assert.equal((await cart(p))[A], 1, "the quantity kept"),
    },
    {
      name: "the discount editor (F2)",
      arrange: async (p) => {
        await addByScan(p, A);
        await p.keyboard.press("F2");
        await editorOpen(p);
      },
      outcome: "added",
      check: async (p) => assert.equal(await p.locator(".k-cart tbody tr", { hasText: A }).locator("td").nth(6).textContent(), "0", "no discount"),
    },
    {
      name: "a price-level button",
      arrange: (p) => p.locator('.k-levels button[data-level="GROSIR"]').focus(),
      outcome: "added",
      check: async (p) => assert.equal(await p.locator(".k-levels .btn.on").getAttribute("data-level"), "ECERAN", "the button was not pressed"),
    },
    {
      name: "the customer selector",
      arrange: (p) => p.locator('select[aria-label="Pelanggan"]').focus(),
      outcome: "added",
      check: async (p) => assert.equal(await p.locator('select[aria-label="Pelanggan"]').inputValue(), "", "still Umum"),
    },
    {
      name: "the Menu button",
      arrange: (p) => p.locator(".k-head button", { hasText: "Menu" }).focus(),
      outcome: "added",
      check: async (p) => assert.equal(new URL(p.url()).hash, "#/kasir", "still on the cashier screen"),
    },
    {
      name: "nothing (the page itself)",
      arrange: (p) => p.evaluate(() => document.activeElement?.blur()),
      outcome: "added",
    },
    {
      name: "a row clicked with the mouse, then another scan right after",
      arrange: async (p) => {
        await addByScan(p, A);
        await addByScan(p, B);
        await p.locator(".k-cart tbody tr", { hasText: A }).click();
        await p.waitForFunction((k) => document.querySelector(".k-cart tbody tr.active")?.cells[1]?.textContent === k, A);
      },
      outcome: "added",
      check: async (p) => {
        await scanProduct(p, "001240");
        await waitLine(p, "001240", 1);
        assert.deepEqual(await cart(p), { [A]: 1, [B]: 1, "001236": 1, "001240": 1 }, "both scans in, no quantity changed");
        assert.equal(await p.locator(".k-cart .editor").count(), 0, "no editor opened");
      },
      scanned: "001236",
    },
    {
      name: "after HOLD clicked with the mouse",
      arrange: async (p) => {
        await addByScan(p, A);
        await p.getByRole("button", { name: /^F7\s*HOLD/ }).click();
        await toast(p, "Transaksi ditahan: ");
        await lineCount(p, 0);
      },
      outcome: "added",
      check: async (p) => assert.deepEqual(Object.keys(await cart(p)), ["001237"], "a new cart with the scan only"),
      scanned: "001237",
    },
    {
      name: "the product search (F3) with text typed",
      arrange: async (p) => {
        await p.keyboard.press("F3");
        await p.getByText("F3 · Cari Produk").waitFor();
        await p.keyboard.type("mi", { delay: 80 });
        await p.locator(".picker tr.active").waitFor();
      },
      outcome: "added",
      check: async (p) => assert.equal(await p.getByText("F3 · Cari Produk").count(), 0, "the search closed on its pick"),
    },
    {
      name: "the cash payment dialog's Uang Diterima",
      arrange: async (p) => {
        await addByScan(p, A);
        await p.keyboard.press("F4");
        await p.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Uang Diterima");
      },
      outcome: "refused",
      check: async (p) => {
        assert.equal(await p.getByLabel("Uang Diterima").inputValue(), "", "the amount field is still empty");
        assert.equal(await p.getByTestId("pay-confirm").isDisabled(), true);
        // A person types the cash received: it is taken as typed, and the sale made.
        await p.keyboard.type("20000", { delay: 80 });
        assert.equal(await p.getByLabel("Uang Diterima").inputValue(), "20.000");
        await p.keyboard.press("Enter");
        await receiptShown(p);
        const no = await p.getByTestId("last-no").textContent();
        // 3 500 + PPN 385.
        assert.deepEqual(q(`SELECT total, bayar, kembali FROM penjualan WHERE id = '${no}'`), [["3885", "20000", "16115"]]);
      },
      salesMade: 1,
    },
    ...["QRIS", "DEBIT"].map((method) => ({
      name: `the ${method} payment dialog`,
      arrange: async (p) => {
        await addByScan(p, A);
        await p.keyboard.press(method === "QRIS" ? "F5" : "F6");
        await p.getByText(`Pembayaran · ${method}`).waitFor();
      },
      outcome: "refused",
      check: async (p) => {
        assert.equal(await p.getByText(`Pembayaran · ${method}`).count(), 1, "the dialog stays open");
        await p.keyboard.press("Escape");
        await p.getByTestId("pay-confirm").waitFor({ state: "detached" });
        assert.equal(await p.getByTestId("scan").inputValue(), "", "no digits left in the scan field");
      },
    })),
    {
      name: "the credit down payment field",
      arrange: async (p) => {
        await chooseCustomer(p, "Budi Santoso");
        await addByScan(p, A);
        await p.keyboard.press("F4");
        await p.getByRole("button", { name: "Kredit · Bon" }).click();
        await p.getByLabel("DP", { exact: true }).waitFor();
        await p.getByLabel("DP", { exact: true }).focus();
      },
      outcome: "refused",
      check: async (p) => assert.equal(await p.getByLabel("DP", { exact: true }).inputValue(), "0", "the down payment stays 0"),
    },
    {
      name: "the receipt",
      arrange: async (p) => {
        await addByScan(p, A);
        await p.keyboard.press("F5");
        await p.getByText("Pembayaran · QRIS").waitFor();
        await p.keyboard.press("F9");
        await receiptShown(p);
      },
      outcome: "refused",
      check: async (p) => {
        assert.equal(await p.getByTestId("receipt").count(), 1, "the receipt stays");
        await personPress(p, "Enter");
        await p.getByTestId("receipt").waitFor({ state: "detached" });
        await lineCount(p, 0);
        assert.equal(await p.getByTestId("scan").inputValue(), "", "no digits left for the next customer");
      },
    },
    {
      name: "the held-carts list",
      arrange: async (p) => {
        if (holds() === 0) {
          await addByScan(p, A);
          await p.keyboard.press("F7");
          await lineCount(p, 0);
        }
        await p.getByTestId("held-button").waitFor();
        await p.keyboard.press("F7");
        await p.getByText("F7 · Transaksi Ditahan").waitFor();
      },
      outcome: "refused",
      check: async (p) => assert.equal(await p.getByText("F7 · Transaksi Ditahan").count(), 1, "the list stays, nothing resumed"),
    },
    {
      name: "the cancel confirmation",
      arrange: async (p) => {
        await addByScan(p, A);
        await p.keyboard.press("F8");
        await p.getByText("Batalkan Transaksi?").first().waitFor();
      },
      outcome: "refused",
      check: async (p) => assert.equal(await p.getByText("Batalkan Transaksi?").count() > 0, true, "the question stays"),
    },
  ];

  focusStates.forEach((s, i) => {
    test(`a scan with the focus on ${s.name} is ${s.outcome === "added" ? "added" : "refused"}`, async () => {
      await openKasir(page);
      await noToast(page, REFUSED);
      await s.arrange(page);
      const before = { sales: sales(), holds: holds(), cart: await cart(page) };
      // A product of its own for each state, never one the state put in the cart.
      const kode = s.scanned ?? `00${1236 + i}`;
      assert.equal(before.cart[kode], undefined);
      await scanProduct(page, kode);
      if (s.outcome === "added") {
        await waitLine(page, kode, 1);
        await scanFocused(page);
      } else {
        await toast(page, REFUSED);
        assert.deepEqual(await cart(page), before.cart, "the cart as it was");
      }
      await maybeShot(page, `kasir-scan-${i}`);
      assert.equal(sales(), before.sales, "no sale stored by the scan");
      await s.check?.(page);
      assert.equal(sales(), before.sales + (s.salesMade ?? 0), "sales made by the check");
      assert.equal(holds(), before.holds, "held carts");
      noScannedNumberStored();
    });
  });

  test("a person typing 80 ms a key gets normal input in the quantity, discount and amount fields", async () => {
    await openKasir(page);
    await addByScan(page, "001238");
    await personPress(page, "Enter");
    await editorOpen(page);
    await page.keyboard.type("12", { delay: 80 });
    await page.keyboard.press("Enter");
    await waitLine(page, "001238", 12);
    await page.keyboard.press("F2");
    await editorOpen(page);
    await page.keyboard.type("5000", { delay: 80 });
    await page.keyboard.press("Enter");
    await scanFocused(page);
    await page.keyboard.press("F4");
    await page.getByLabel("Uang Diterima").waitFor();
    // 12 × 65 000 − 5 000 = 775 000, PPN 85 250.
    await page.keyboard.type("900000", { delay: 80 });
    assert.equal(await page.getByLabel("Uang Diterima").inputValue(), "900.000");
    await page.getByTestId("pay-change").getByText("Rp 39.750").waitFor();
    await page.keyboard.press("Enter");
    await receiptShown(page);
    const no = await page.getByTestId("last-no").textContent();
    assert.deepEqual(q(`SELECT qty, disc, total FROM penjualan_item WHERE penjualan_id = '${no}'`), [["12", "5000", "775000"]]);
    assert.deepEqual(q(`SELECT total, bayar, kembali FROM penjualan WHERE id = '${no}'`), [["860250", "900000", "39750"]]);
    await page.keyboard.press("Enter");
  });

  test("the scanner's prefix and end key, set on the settings screen", async () => {
    const setup = async (prefix, endLabel) => {
      await page.goto(`${server.base}/#/printer`);
      const field = page.locator('input[name="scanner_awalan"]');
      await field.waitFor();
      await field.fill(prefix);
      await page.locator('select[name="scanner_akhiran"]').selectOption({ label: endLabel });
      await page.getByRole("button", { name: "Terapkan" }).click();
      await page.locator(".banner.ok", { hasText: "Pengaturan scanner disimpan." }).waitFor();
    };
    await setup("#", "CR + LF (Enter lalu Ctrl+J)");
    assert.deepEqual(q("SELECT k, v FROM settings WHERE k LIKE 'scanner%' ORDER BY k"), [["scanner_akhiran", "CRLF"], ["scanner_awalan", "#"]]);
    await openKasir(page);
    await addByScan(page, A);
    const before = sales();
    // The prefix is no part of the code; the line feed after the Enter presses nothing (no
    // quantity editor, no downloads page).
    await page.locator('.k-levels button[data-level="GOLD"]').focus();
    await scanProduct(page, B, { prefix: "#", end: ["Enter", "Ctrl+J"] });
    await waitLine(page, B, 1);
    await scanFocused(page);
    await scanProduct(page, B, { prefix: "#", end: ["Enter", "Enter"] });
    await waitLine(page, B, 2);
    assert.equal(await page.locator(".k-cart .editor").count(), 0);
    assert.equal(page.context().pages().length, 1);

    // A scanner that sends no end key: the pause ends the scan, also in the cash field.
    await setup("", "Tanpa akhiran (jeda)");
    await openKasir(page);
    await addByScan(page, A);
    await page.keyboard.press("F4");
    await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Uang Diterima");
    await scanProduct(page, B, { end: [] });
    await toast(page, REFUSED);
    assert.equal(await page.getByLabel("Uang Diterima").inputValue(), "");
    await page.keyboard.press("Escape");
    await scanProduct(page, B, { end: [] });
    await waitLine(page, B, 1);
    // Typed by a person, the cash still goes in.
    await page.keyboard.press("F4");
    await page.getByLabel("Uang Diterima").waitFor();
    await page.keyboard.type("9000", { delay: 80 });
    assert.equal(await page.getByLabel("Uang Diterima").inputValue(), "9.000");
    await page.keyboard.press("Escape");
    assert.equal(sales(), before);

    // Tab as the end key, back to the usual setup.
    await setup("", "Tab");
    await openKasir(page);
    await scanProduct(page, A, { end: ["Tab"] });
    await waitLine(page, A, 1);
    await scanFocused(page);
    await setup("", "Enter");
    noScannedNumberStored();
  });

  test("the focus comes home after mouse clicks and Escape in the selector; dialogs keep Tab inside", async () => {
    await openKasir(page);
    await addByScan(page, A);
    await addByScan(page, B);
    await page.locator('.k-levels button[data-level="GROSIR"]').click();
    await toast(page, "Level harga: GROSIR");
    await scanFocused(page);
    await page.locator(".k-cart tbody tr", { hasText: A }).click();
    await scanFocused(page);
    assert.equal(await page.locator(".k-cart tbody tr.active td").nth(1).textContent(), A);
    // Only a deliberate key opens the quantity editor on the selected row.
    await personPress(page, "Enter");
    await editorOpen(page);
    await page.keyboard.press("Escape");
    await scanFocused(page);

    await page.locator('select[aria-label="Pelanggan"]').focus();
    await page.keyboard.press("Escape");
    await scanFocused(page);

    // The payment dialog: Tab and Shift+Tab go round inside it.
    await page.keyboard.press("F4");
    await page.getByLabel("Uang Diterima").waitFor();
    const inside = () => page.evaluate(() => !!document.activeElement?.closest('[aria-modal="true"]'));
    for (const key of [...Array(14).fill("Tab"), ...Array(14).fill("Shift+Tab")]) {
      await page.keyboard.press(key);
      assert.equal(await inside(), true, `${key} left the dialog: ${await focused(page)}`);
    }
    await page.keyboard.press("Escape");
    await scanFocused(page);
    // So does the receipt.
    await page.keyboard.press("F5");
    await page.getByText("Pembayaran · QRIS").waitFor();
    await page.keyboard.press("F9");
    await receiptShown(page);
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press("Tab");
      assert.equal(await inside(), true, "Tab left the receipt");
    }
    await page.keyboard.press("Enter");
    await page.getByTestId("receipt").waitFor({ state: "detached" });
  });

  test("the product search picks from the answer for the text as it stands when Enter is pressed", async () => {
    await openKasir(page);
    await page.keyboard.press("F3");
    await page.locator(".picker tr.active").waitFor();
    const first = await page.locator(".picker tr.active td").first().textContent();
    assert.notEqual(first, B);
    // The answer for the whole text comes late; Enter is pressed before it.
    let release;
    const held = new Promise((r) => (release = r));
    await page.route("**/api/SearchProducts", async (route) => {
      const text = JSON.parse(route.request().postData() ?? "[]")[0];
      if (text === "teh botol") await held;
      await route.continue();
    });
    const asked = page.waitForRequest((r) => r.url().endsWith("/api/SearchProducts") && r.postData()?.includes("teh botol"));
    await page.keyboard.type("teh botol", { delay: 80 });
    await asked;
    await page.keyboard.press("Enter");
    assert.equal(await page.getByText("F3 · Cari Produk").count(), 1, "nothing picked from an older answer");
    release();
    await waitLine(page, B, 1);
    await page.unroute("**/api/SearchProducts");
    assert.deepEqual(Object.keys(await cart(page)), [B]);
  });

  test("toasts stay clear of the readout, the cart's last rows and the key hints; points earned only for a registered customer", async () => {
    await openKasir(page);
    const points = page.getByTestId("points");
    assert.equal(await points.count(), 0, "no points for a walk-in customer");
    // A cart that reaches the bottom of its box, and a stack of toasts, the last a long one.
    const codes = [...products.keys()].slice(0, 14);
    await page.getByTestId("scan").focus();
    for (const kode of codes) await scanProduct(page, kode);
    await lineCount(page, codes.length);
    await scanCode(page, "TIDAK-ADA-DI-KATALOG-TOKO-INI-SAMA-SEKALI");
    await toast(page, "tidak ditemukan");
    const overlaps = await page.evaluate(() => {
      const cut = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const hints = document.querySelector(".k-hints").getBoundingClientRect();
      // The readout's caption, its counts and the amount.
      const readout = [...document.querySelectorAll(".k-readout .caption, .k-readout .meta > span, .k-readout .amount")].map((e) => [e.textContent, e.getBoundingClientRect()]);
      const rows = [...document.querySelectorAll(".k-cart tbody tr")].map((tr) => tr.getBoundingClientRect());
      const box = document.querySelector(".k-cart").getBoundingClientRect();
      // The rows in sight: the last of them is the one a toast at the bottom would hide.
      const seen = rows.filter((r) => r.bottom > box.top && r.top < box.bottom);
      return [...document.querySelectorAll(".toast")].flatMap((t) => {
        const r = t.getBoundingClientRect();
        return [
          ...(cut(r, hints) ? [`${t.textContent} over the key hints`] : []),
          ...(seen.some((x) => cut(r, x)) ? [`${t.textContent} over a cart row`] : []),
          ...readout.filter(([, x]) => cut(r, x)).map(([what]) => `${t.textContent} over "${what}"`),
        ];
      });
    });
    assert.deepEqual(overlaps, []);
    await maybeShot(page, "kasir-toasts");

    await chooseCustomer(page, "Budi Santoso");
    await points.getByText("Poin diperoleh:").waitFor();
    await page.locator('select[aria-label="Pelanggan"]').selectOption("");
    await toast(page, "Pelanggan: Umum");
    await points.waitFor({ state: "detached" });
    await page.keyboard.press("F8");
    await page.getByText("Batalkan Transaksi?").first().waitFor();
    await page.keyboard.press("Enter");
    await lineCount(page, 0);
  });

  test("limits shown before sending: quantity, cash received, stock; the readout fits", async () => {
    await openKasir(page);
    // Rice, 65 000 a sack, 120 in stock.
    const rice = "001238";
    await addByScan(page, rice);
    await personPress(page, "Enter");
    await editorOpen(page);
    await page.keyboard.type("100001", { delay: 80 });
    await page.getByText("Maks. 100.000").waitFor();
    await page.keyboard.press("Enter");
    assert.equal(await page.locator(".k-cart .editor").count(), 1, "Enter keeps the editor open");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("00", { delay: 80 });
    await page.keyboard.press("Enter");
    await waitLine(page, rice, 100000);
    // + beyond the limit is refused with the reason.
    await page.keyboard.press("+");
    await toast(page, "Jumlah per baris paling banyak 100.000");
    assert.equal((await cart(page))[rice], 100000);
    // Above the stock: an amber warning on the line; selling stays allowed.
    const stok = num(`SELECT stok FROM produk WHERE kode = '${rice}'`);
    await page.getByTestId("stock-warn").getByText(`Stok ${stok}`).waitFor();
    await maybeShot(page, "kasir-batas");
    // The amount due (7 215 000 000) fits its box.
    const fits = await page.evaluate(() => {
      const box = document.querySelector(".k-readout").getBoundingClientRect();
      const digits = document.querySelector(".k-readout .digits");
      const d = digits.getBoundingClientRect();
      return d.left >= box.left && d.right <= box.right + 0.5 && digits.scrollWidth <= digits.clientWidth + 1;
    });
    assert.equal(fits, true, "the readout's digits stay in their box");
    assert.equal(await page.getByTestId("amount").getAttribute("aria-label"), "7.215.000.000");

    await page.keyboard.press("F4");
    await page.getByTestId("pay-stock").getByText(`100.000 dari stok ${stok}`).waitFor();
    // Change above Rp 1 000 000 and above the amount due: said in place, no confirming.
    await page.keyboard.type("99999999999999", { delay: 80 });
    await page.getByTestId("pay-implausible").getByText("Uang diterima tidak wajar: Rp 99.999.999.999.999").waitFor();
    assert.equal(await page.getByTestId("pay-confirm").isDisabled(), true);
    const before = sales();
    await page.keyboard.press("Enter");
    await page.keyboard.press("F9");
    await maybeShot(page, "kasir-bayar-tidak-wajar");
    await page.getByRole("button", { name: "Uang Pas" }).click();
    await page.getByTestId("pay-implausible").waitFor({ state: "detached" });
    await page.keyboard.press("Escape");
    assert.equal(sales(), before);
    await page.keyboard.press("F8");
    await page.keyboard.press("Enter");
    await lineCount(page, 0);
  });

  test("the due date is typed DD/MM/YYYY; a date that does not exist or is past is said in place", async () => {
    const dmy = (d) => `${String(d.getDate()).padStart(2, "0")}/${String(d.getMonth() + 1).padStart(2, "0")}/${d.getFullYear()}`;
    const daysFromNow = (n) => {
      const d = new Date();
      d.setDate(d.getDate() + n);
      return d;
    };
    await call("SetSetting", ["jatuh_tempo_hari", "14"]);
    await openKasir(page);
    await chooseCustomer(page, "Budi Santoso");
    await addByScan(page, A);
    await page.keyboard.press("F4");
    await page.getByRole("button", { name: "Kredit · Bon" }).click();
    const due = page.getByLabel("Jatuh Tempo", { exact: true });
    const confirm = page.getByTestId("pay-confirm");
    assert.equal(await due.inputValue(), dmy(daysFromNow(14)), "the shop's usual 14 days");
    const next = daysFromNow(400).getFullYear();
    const cases = [
      [`3102${next}`, `31/02/${next}`, `Tanggal 31/02/${next} tidak ada`],
      ["01012020", "01/01/2020", `Tanggal tidak boleh sebelum ${dmy(new Date())}`],
      [`1/3/${next}`, `01/03/${next}`, null],
    ];
    for (const [typed, shown, message] of cases) {
      await due.fill("");
      await due.pressSequentially(typed, { delay: 80 });
      assert.equal(await due.inputValue(), shown);
      if (message) {
        await page.locator(".date-msg", { hasText: message }).waitFor();
        assert.equal(await confirm.isDisabled(), true, `${shown} is refused`);
      } else {
        assert.equal(await page.locator(".date-msg").count(), 0);
        assert.equal(await confirm.isEnabled(), true);
      }
    }
    await maybeShot(page, "kasir-jatuh-tempo");
    await confirm.click();
    await receiptShown(page);
    const no = await page.getByTestId("last-no").textContent();
    assert.deepEqual(q(`SELECT cara_bayar, DATE_FORMAT(jatuh_tempo, '%Y-%m-%d') FROM penjualan WHERE id = '${no}'`), [["KREDIT", `${next}-03-01`]]);
    const text = await page.getByTestId("receipt").innerText();
    assert.match(text, /KREDIT/);
    assert.match(text, /DP \(TUNAI\)\s+0/);
    assert.match(text, /Sisa Piutang\s+3\.885/);
    assert.match(text, new RegExp(`Jatuh Tempo\\s+${next}-03-01`));
    assert.doesNotMatch(text, /Kembali/);
    await page.keyboard.press("Enter");
    await call("SetSetting", ["jatuh_tempo_hari", ""]);
  });

  // The receipt of n lines on a window of w × h: the printer line, the shop name, the sale number,
  // the total, "Transaksi Baru" and the line under it all in sight; the lines scroll inside the paper.
  for (const [w, h] of [
    [1366, 768],
    [1920, 1080],
  ]) {
    test(`the receipt fits ${w}×${h} with 1 and 40 lines, and a credit receipt reads as on paper`, async () => {
      const p = await browser.newPage({ viewport: { width: w, height: h } });
      try {
        await p.goto(server.url);
        for (const [n, credit] of [
          [1, false],
          [40, false],
          [3, true],
        ]) {
          await openKasir(p);
          if (credit) await chooseCustomer(p, "Dewi Lestari");
          const codes = [...products.keys()].slice(0, n);
          await p.getByTestId("scan").focus();
          for (const kode of codes) await scanProduct(p, kode, { gapMs: [1, 3] });
          await lineCount(p, n);
          await p.keyboard.press("F4");
          if (credit) {
            await p.getByRole("button", { name: "Kredit · Bon" }).click();
            await p.getByLabel("DP", { exact: true }).fill("5000");
          } else {
            await p.getByRole("button", { name: "Uang Pas" }).click();
          }
          await p.getByTestId("pay-confirm").click();
          await receiptShown(p);
          const no = await p.getByTestId("last-no").textContent();
          const seen = await p.evaluate(() => {
            const inView = (el) => {
              const r = el.getBoundingClientRect();
              if (r.width === 0 || r.top < 0 || r.left < 0 || r.bottom > innerHeight || r.right > innerWidth) return false;
              const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
              return !!hit && (el.contains(hit) || hit.contains(el));
            };
            const lines = document.querySelector(".r-lines");
            const totalRow = [...document.querySelectorAll(".r-total")][0];
            return {
              printer: inView(document.querySelector(".printer-bar")),
              shop: inView(document.querySelector(".r-shop")),
              number: inView(document.querySelector(".r-head .r-row")),
              total: inView(totalRow),
              button: inView([...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Transaksi Baru")),
              paidLine: inView(document.querySelector(".paid-line")),
              scrolls: lines.scrollHeight > lines.clientHeight + 1,
            };
          });
          assert.deepEqual(seen, { printer: true, shop: true, number: true, total: true, button: true, paidLine: true, scrolls: seen.scrolls }, `${n} lines at ${w}×${h}`);
          if (n === 40) assert.equal(seen.scrolls, true, "40 lines scroll inside the paper");
          assert.match(await p.locator(".r-head").innerText(), new RegExp(`No\\. ${no}`));
          const text = await p.getByTestId("receipt").innerText();
          if (credit) {
            for (const want of ["KREDIT", "DP (TUNAI)", "Sisa Piutang", "Jatuh Tempo"]) assert.ok(text.includes(want), `credit receipt shows ${want}`);
            assert.ok(!text.includes("Kembali"), "no change on credit");
          }
          await maybeShot(p, `kasir-struk-${n}-${w}x${h}`);
          await p.keyboard.press("Enter");
          await p.getByTestId("receipt").waitFor({ state: "detached" });
        }
      } finally {
        await p.close();
      }
    });
  }
});
