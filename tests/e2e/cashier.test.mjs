// The cashier screen against the real serving program and a real database, in Chromium: sales by
// keyboard, credit, QRIS, points, held carts across two tills, one sale per confirmation, scanner
// bursts and refusals, each checked in the database afterwards.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { kasir, launchBrowser, maybeShot, scanner, sharedOrOwnMariaDB, sql, startServer, tempDir, uniqueDbName } from "./support.mjs";

describe("cashier screen", () => {
  let db, server, browser, page, dataDir, dbName;

  const q = (statement) => sql(db.port, dbName, statement);
  const one = (statement) => q(statement)[0]?.[0] ?? null;
  const num = (statement) => Number(one(statement));
  const stok = (kode) => num(`SELECT stok FROM produk WHERE kode = '${kode}'`);
  const sales = () => num("SELECT COUNT(*) FROM penjualan");
  const call = async (op, args = []) => {
    const r = await server.call(op, args);
    assert.equal(r.error, undefined, `${op}: ${r.error}`);
    return r.result;
  };
  const customerId = (kode) => num(`SELECT id FROM pelanggan WHERE kode = '${kode}'`);
  // The date n days from today as DD/MM/YYYY.
  const dueIn = (n) => {
    const d = new Date();
    d.setDate(d.getDate() + n);
    return `${String(d.getDate()).padStart(2, "0")}/${String(d.getMonth() + 1).padStart(2, "0")}/${d.getFullYear()}`;
  };

  const openKasir = (p) => kasir.open(p, server.base);
  // A scanner's code into the scan field.
  async function scan(p, text) {
    await p.getByTestId("scan").focus();
    await scanner(p, text);
  }
  // The same typed by a person, a key every 80 ms, and Enter.
  async function typeEntry(p, text) {
    await p.getByTestId("scan").focus();
    await p.keyboard.type(text, { delay: 80 });
    await p.keyboard.press("Enter");
  }
  // Cart lines as [kode, qty, harga text, disc text, total text] once the cart shows `n` lines.
  async function cartRows(p, n) {
    await p.waitForFunction((k) => document.querySelectorAll(".k-cart tbody tr:not(.empty-row)").length === k, n);
    return p.locator(".k-cart tbody tr:not(.empty-row)").evaluateAll((trs) =>
      trs.map((tr) => {
        const td = [...tr.querySelectorAll("td")].map((c) => c.textContent.trim());
        return [td[1], Number(td[4]), td[3], td[6], td[7]];
      }),
    );
  }
  const { waitLine, receiptShown, editorOpen, toast, chooseCustomer } = kasir;
  const amount = (p) => p.getByTestId("amount").getAttribute("aria-label");

  before(async () => {
    db = sharedOrOwnMariaDB();
    dataDir = tempDir("kel-e2e-kasir-");
    dbName = uniqueDbName("kasir");
    server = await startServer({
      dataDir,
      env: { KASIR_DB_HOST: "127.0.0.1", KASIR_DB_PORT: String(db.port), KASIR_DB_USER: "root", KASIR_DB_PASSWORD: "", KASIR_DB_NAME: dbName },
    });
    await call("SetHargaLevel", ["001234", "GOLD", 3000]);
    await call("SetHargaLevel", ["001235", "GROSIR", 3600]);
    await call("SetSetting", ["printer", "TM-U220 Dapur"]);
    // The shop's own letterhead, as the owner fills it in, for the receipt.
    await call("SetSetting", ["alamat", "Jl. Merdeka No. 17, Bandung"]);
    await call("SetSetting", ["npwp", "01.234.567.8-423.000"]);
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    await page.goto(server.url);
    await openKasir(page);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    db?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  test("a whole cash sale by keyboard only, then its rows in the database", async () => {
    const before = { a: stok("001234"), b: stok("001235"), outbox: num("SELECT COUNT(*) FROM sync_outbox") };
    const dewi = customerId("PL-0002");
    // No connection is set in this shop: the printer is named but not connected.
    assert.equal(await page.getByTestId("printer").textContent(), "Printer TM-U220 Dapur · Tidak terhubung");
    assert.equal(await page.getByTestId("build").textContent(), "Mode Browser");

    await scan(page, "3*001234");
    await waitLine(page, "001234", 3);
    await scan(page, "8998866200028");
    await scan(page, "8998866200028");
    await waitLine(page, "001235", 2);
    assert.deepEqual(await cartRows(page, 2), [
      ["001234", 3, "3.500", "0", "10.500"],
      ["001235", 2, "4.000", "0", "8.000"],
    ]);

    // The second line is selected; up, Enter on the empty scan field opens the quantity editor.
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("Enter");
    await editorOpen(page);
    await page.keyboard.type("5");
    await page.keyboard.press("Enter");
    await waitLine(page, "001234", 5);
    await page.keyboard.press("F2");
    await editorOpen(page);
    await page.keyboard.type("1000", { delay: 80 });
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.activeElement?.getAttribute("data-testid") === "scan");

    // Price level Gold: back from the scan field past the customer selector to the level buttons.
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.level), "GOLD");
    await page.keyboard.press("Space");
    await toast(page, "Level harga: GOLD");
    await page.waitForFunction(() => [...document.querySelectorAll(".k-cart tbody tr")].some((tr) => tr.cells[1]?.textContent === "001234" && tr.cells[3]?.textContent === "3.000"));
    assert.deepEqual((await cartRows(page, 2))[0], ["001234", 5, "3.000", "1.000", "14.000"]);

    // Customer Dewi (level Member, buying at Grosir): typed on the focused selector.
    await page.keyboard.press("Tab");
    await page.keyboard.type("Dewi");
    await toast(page, "Pelanggan: Dewi Lestari");
    await page.waitForFunction(() => [...document.querySelectorAll(".k-cart tbody tr")].some((tr) => tr.cells[1]?.textContent === "001235" && tr.cells[3]?.textContent === "3.600"));
    assert.deepEqual(await cartRows(page, 2), [
      ["001234", 5, "3.500", "1.000", "16.500"],
      ["001235", 2, "3.600", "0", "7.200"],
    ]);
    // 24 700 less 1 000, less 5 % of 23 700 (1 185); PPN round(22 515 × 0.11) = 2 477.
    assert.equal(await amount(page), "24.992");

    await page.keyboard.press("F1");
    await page.keyboard.press("F4");
    await page.getByText("Pembayaran · TUNAI").waitFor();
    // From the amount field: "Uang Pas", "+10.000", "+20.000".
    for (let i = 0; i < 3; i++) await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "+20.000");
    await page.keyboard.press("Space");
    assert.equal(await page.getByTestId("pay-change").textContent(), "Rp 20.000");
    await maybeShot(page, "kasir-bayar-tunai");
    await page.keyboard.press("F9");

    const receipt = page.getByTestId("receipt");
    await receiptShown(page);
    const no = await page.getByTestId("last-no").textContent();
    assert.match(no, /^TRX-\d{8}-\d{4}$/);
    const text = await receipt.innerText();
    for (const want of [`No. ${no}`, "Jl. Merdeka No. 17, Bandung", "NPWP 01.234.567.8-423.000", "5 Pcs x 3.500 - disc 1.000", "16.500", "TOTAL", "24.992", "Bayar (TUNAI)", "44.992", "Kembali", "20.000"])
      assert.ok(text.includes(want), `receipt shows ${want}:\n${text}`);
    assert.equal(await page.locator(".k-readout.paid").count(), 1);
    await maybeShot(page, "kasir-struk");
    await page.keyboard.press("Enter");
    await receipt.waitFor({ state: "detached" });
    assert.equal(await amount(page), "0");
    assert.equal(await page.locator(".k-readout.paid").count(), 0);
    assert.equal(await page.locator('select[aria-label="Pelanggan"]').inputValue(), String(dewi), "the customer stays");

    assert.deepEqual(q(`SELECT total, bayar, kembali, dibayar, cara_bayar, metode, pelanggan_id, subtotal, diskon, ppn FROM penjualan WHERE id = '${no}'`), [
      ["24992", "44992", "20000", "24992", "TUNAI", "TUNAI", String(dewi), "24700", "2185", "2477"],
    ]);
    assert.deepEqual(q(`SELECT kode, qty, harga, disc, total FROM penjualan_item WHERE penjualan_id = '${no}' ORDER BY id`), [
      ["001234", "5", "3500", "1000", "16500"],
      ["001235", "2", "3600", "0", "7200"],
    ]);
    assert.match(q(`SELECT kunci_permintaan FROM penjualan WHERE id = '${no}'`)[0]?.[0] ?? "", /^[0-9a-f]{32}$/, "the sale carries its request key");
    assert.equal(stok("001234"), before.a - 5);
    assert.equal(stok("001235"), before.b - 2);
    assert.equal(num("SELECT COUNT(*) FROM sync_outbox"), before.outbox + 1);
    assert.equal(num(`SELECT COUNT(*) FROM sync_outbox WHERE trx_id = '${no}'`), 1);
    // floor(24 992 / 10 000 × 1.2) = 2 points for Dewi.
    assert.deepEqual(q(`SELECT masuk, poin FROM mutasi_poin WHERE ref_id = '${no}'`), [["1", "2"]]);
  });

  test("credit: not for a walk-in customer; with a customer, a down payment and a due date", async () => {
    await openKasir(page);
    const before = sales();
    await scan(page, "2*001237");
    await waitLine(page, "001237", 2);
    await page.keyboard.press("F4");
    await page.getByRole("button", { name: "Kredit · Bon" }).click();
    await page.getByText("Pilih pelanggan terdaftar dulu — bon tidak bisa atas nama Umum").waitFor();
    assert.equal(await page.getByTestId("pay-confirm").isDisabled(), true);
    await page.keyboard.press("F9");
    await page.keyboard.press("Escape");
    await page.getByTestId("pay-confirm").waitFor({ state: "detached" });
    assert.equal(sales(), before);

    await chooseCustomer(page, "Budi Santoso");
    await page.keyboard.press("F4");
    await page.getByRole("button", { name: "Kredit · Bon" }).click();
    await page.getByLabel("DP", { exact: true }).fill("10000");
    const due = page.getByLabel("Jatuh Tempo", { exact: true });
    assert.equal(await due.inputValue(), dueIn(30), "the usual due date, 30 days from today");
    await due.fill("");
    assert.equal(await page.getByTestId("pay-confirm").isDisabled(), true, "no due date");
    await due.pressSequentially("31012027", { delay: 80 });
    // The screen hands typed keys on once they are clearly no scan: the last one a moment later.
    await page.waitForFunction((el) => el.value === "31/01/2027", await due.elementHandle());
    // 30 000 + PPN 3 300.
    await page.locator(".pay-box", { hasText: "Sisa Piutang" }).getByText("Rp 23.300").waitFor();
    await maybeShot(page, "kasir-bayar-kredit");
    await page.getByTestId("pay-confirm").click();
    await receiptShown(page);
    const no = await page.getByTestId("last-no").textContent();
    assert.deepEqual(q(`SELECT cara_bayar, total, bayar, kembali, dibayar, DATE_FORMAT(jatuh_tempo, '%Y-%m-%d'), pelanggan_id FROM penjualan WHERE id = '${no}'`), [
      ["KREDIT", "33300", "10000", "0", "10000", "2027-01-31", String(customerId("PL-0001"))],
    ]);
    assert.deepEqual(q(`SELECT jumlah, metode, catatan FROM pembayaran_piutang WHERE penjualan_id = '${no}'`), [["10000", "TUNAI", `DP penjualan ${no}`]]);
    await page.keyboard.press("Enter");
  });

  test("QRIS takes exactly the amount due; F-keys switch the method inside the dialog", async () => {
    await openKasir(page);
    await scan(page, "001240");
    await waitLine(page, "001240", 1);
    await page.keyboard.press("F6");
    await page.getByText("Pembayaran · DEBIT").waitFor();
    await page.getByText("**** **** **** 4417").waitFor();
    await maybeShot(page, "kasir-bayar-debit");
    await page.keyboard.press("F5");
    await page.getByText("Pembayaran · QRIS").waitFor();
    assert.equal(await page.locator(".pay-amount").count(), 0, "no amount field for QRIS");
    assert.equal(await page.getByTestId("qris").locator("rect").count() > 100, true);
    await page.getByText("Scan oleh pelanggan · Berlaku 04:59").waitFor();
    await maybeShot(page, "kasir-bayar-qris");
    await page.keyboard.press("F9");
    await receiptShown(page);
    const no = await page.getByTestId("last-no").textContent();
    // 16 000 + PPN 1 760.
    assert.deepEqual(q(`SELECT metode, cara_bayar, total, bayar, kembali FROM penjualan WHERE id = '${no}'`), [["QRIS", "TUNAI", "17760", "17760", "0"]]);
    await page.keyboard.press("Space");
    await page.getByTestId("receipt").waitFor({ state: "detached" });
  });

  test("points redeemed pay part of the sale: capped at the balance, booked under the customer", async () => {
    const agus = customerId("PL-0003");
    q(`UPDATE pelanggan SET poin = 300 WHERE id = ${agus}`);
    await openKasir(page);
    await chooseCustomer(page, "Agus Pratama");
    await scan(page, "001238");
    await waitLine(page, "001238", 1);
    // 65 000 less 10 % (6 500); PPN 6 435.
    assert.equal(await amount(page), "64.935");
    await page.keyboard.press("F4");
    const points = page.getByLabel("Poin ditukar");
    await points.fill("500");
    assert.equal(await points.inputValue(), "300", "no more than the balance");
    assert.equal(await page.getByTestId("pay-due").textContent(), "Rp 34.935");
    await page.getByRole("button", { name: "Uang Pas" }).click();
    await page.keyboard.press("F9");
    await receiptShown(page);
    const no = await page.getByTestId("last-no").textContent();
    const text = await page.getByTestId("receipt").innerText();
    assert.match(text, /Tukar Poin \(300\)\s+30\.000/);
    assert.match(text, /Bayar \(TUNAI\)\s+34\.935/);
    assert.deepEqual(q(`SELECT total, bayar, kembali, dibayar FROM penjualan WHERE id = '${no}'`), [["64935", "34935", "0", "64935"]]);
    // floor(64 935 / 10 000 × 1.5) = 9 earned, 300 redeemed.
    assert.equal(num(`SELECT poin FROM pelanggan WHERE id = ${agus}`), 9);
    assert.deepEqual(q(`SELECT masuk, poin FROM mutasi_poin WHERE ref_id = '${no}' ORDER BY id`), [["1", "9"], ["0", "300"]]);
    await page.keyboard.press("Enter");
    await page.locator(".k-levels .points", { hasText: "Saldo: 9" }).waitFor();
  });

  test("a cart held at one till is resumed and paid at another", async () => {
    await openKasir(page);
    await scan(page, "2*001241");
    await waitLine(page, "001241", 2);
    await scan(page, "001242");
    await waitLine(page, "001242", 1);
    await page.keyboard.press("F7");
    const toastText = await page.locator(".toast", { hasText: "Transaksi ditahan: " }).first().textContent();
    const id = toastText.replace("Transaksi ditahan: ", "").trim();
    assert.match(id, /^HOLD-\d{3,}$/);
    await page.getByTestId("held-button").waitFor();
    await cartRows(page, 0);

    const till2 = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    try {
      await till2.goto(server.url);
      await openKasir(till2);
      await till2.getByTestId("held-button").waitFor();
      await till2.keyboard.press("F7");
      const row = till2.locator(".held-table tr", { hasText: id });
      await row.waitFor();
      assert.match(await row.innerText(), /2 jenis · 3 item/);
      await maybeShot(till2, "kasir-hold");
      await till2.keyboard.press("Enter");
      await toast(till2, `Lanjutkan ${id}`);
      assert.deepEqual(await cartRows(till2, 2), [
        ["001241", 2, "14.500", "0", "29.000"],
        ["001242", 1, "18.500", "0", "18.500"],
      ]);
      assert.equal(num(`SELECT COUNT(*) FROM hold WHERE id = '${id}'`), 0);
      await till2.keyboard.press("F4");
      await till2.getByRole("button", { name: "Uang Pas" }).click();
      await till2.keyboard.press("F9");
      await receiptShown(till2);
      const no = await till2.getByTestId("last-no").textContent();
      assert.deepEqual(q(`SELECT kode, qty FROM penjualan_item WHERE penjualan_id = '${no}' ORDER BY id`), [["001241", "2"], ["001242", "1"]]);
      assert.equal(num(`SELECT total FROM penjualan WHERE id = '${no}'`), 52725);
    } finally {
      await till2.close();
    }
  });

  test("Enter pressed five times at once on a confirmable payment makes exactly one sale", async () => {
    await openKasir(page);
    await scan(page, "001244");
    await waitLine(page, "001244", 1);
    const before = sales();
    const calls = () => (server.output().match(/\[CETAK STRUK\]/g) ?? []).length;
    const callsBefore = calls();
    // Each Enter as the page receives it: whether the payment dialog was still there to confirm.
    await page.evaluate(() => {
      window.__enters = [];
      window.addEventListener("keydown", (e) => e.key === "Enter" && window.__enters.push(!!document.querySelector("[data-testid=pay-confirm]")), true);
    });
    await page.keyboard.press("F4");
    await page.getByLabel("Uang Diterima").waitFor();
    // 4 500 + PPN 495.
    await page.keyboard.type("4995", { delay: 80 });
    await page.evaluate(() => (window.__enters = []));
    // Sent one after another without waiting for the page in between.
    await Promise.all(Array.from({ length: 5 }, () => page.keyboard.press("Enter")));
    await page.waitForFunction(() => /^TRX-/.test(document.querySelector("[data-testid=last-no]").textContent));
    const enters = await page.evaluate(() => window.__enters);
    assert.equal(enters.length, 5);
    assert.ok(enters.filter(Boolean).length >= 3, `presses that met the open dialog: ${enters}`);
    // Give any second request time to arrive before counting.
    await page.waitForTimeout(1500);
    assert.equal(sales(), before + 1);
    assert.equal(calls(), callsBefore + 1, "one checkout call reached the program");
  });

  test("twenty scans fired as a burst give the right lines and quantities; cancel clears them", async () => {
    await openKasir(page);
    const before = sales();
    const entries = [
      "001245", "3*001246", "8998866200141", "001245", "2 x 001248", "001249", "8998866200173", "001246", "4X001251",
      "001245", "001252", "8998866200211", "001253", "001249", "001255", "0*001254", "001248", "8998866200166", "001250",
      "001252",
    ];
    const want = new Map();
    for (const e of entries) {
      const m = /^(\d+)\s*[*xX]\s*(.+)$/.exec(e);
      const raw = m ? m[2] : e;
      const kode = raw.startsWith("899886620") ? `00${1234 + (Number(raw.slice(9, 12)) - 1)}` : raw;
      want.set(kode, (want.get(kode) ?? 0) + (m ? Math.max(1, Number(m[1])) : 1));
    }
    await page.getByTestId("scan").focus();
    for (const e of entries) await scanner(page, e);
    for (const [kode, n] of want) await waitLine(page, kode, n);
    const rows = await cartRows(page, want.size);
    assert.deepEqual(new Map(rows.map((r) => [r[0], r[1]])), want);
    await maybeShot(page, "kasir-penuh");

    await page.keyboard.press("F8");
    await page.getByText(`Semua ${want.size} baris item akan dihapus dari meja kasir. Tindakan ini tidak dapat dibatalkan.`).waitFor();
    await page.keyboard.press("Enter");
    await toast(page, "Transaksi dibatalkan");
    await cartRows(page, 0);
    assert.equal(sales(), before);
  });

  test("not found, a search with several matches, and a refused payment that keeps dialog and cart", async () => {
    const budi = customerId("PL-0001");
    q(`UPDATE pelanggan SET poin = 50 WHERE id = ${budi}`);
    await openKasir(page);
    await scan(page, "ZZZ-TIDAK-ADA");
    await toast(page, 'Produk "ZZZ-TIDAK-ADA" tidak ditemukan');
    await typeEntry(page, "2*sarden");
    await waitLine(page, "001252", 2);
    // Several matches: the search dialog opens with the text, the product picked comes in once.
    await typeEntry(page, "3*mi ");
    await page.getByText("F3 · Cari Produk").waitFor();
    assert.equal(await page.getByPlaceholder("Ketik kode / nama produk / scan barcode...", { exact: true }).inputValue(), "mi");
    await page.locator(".picker tr.active").waitFor();
    const picked = await page.locator(".picker tr.active td").first().textContent();
    await page.keyboard.press("Enter");
    await waitLine(page, picked, 1);

    await chooseCustomer(page, "Budi Santoso");
    const lines = await cartRows(page, 2);
    // Another till spends Budi's points meanwhile.
    q(`UPDATE pelanggan SET poin = 0 WHERE id = ${budi}`);
    const before = sales();
    await page.keyboard.press("F4");
    await page.getByLabel("Poin ditukar").fill("50");
    await page.getByRole("button", { name: "Uang Pas" }).click();
    await page.keyboard.press("F9");
    await toast(page, "poin pelanggan tidak cukup: tersedia 0, ditukar 50");
    assert.equal(await page.getByTestId("pay-confirm").isEnabled(), true, "the dialog stays, confirmable again");
    assert.deepEqual(await cartRows(page, 2), lines);
    assert.equal(sales(), before);

    await page.getByLabel("Poin ditukar").fill("");
    await page.getByRole("button", { name: "Uang Pas" }).click();
    await page.keyboard.press("F9");
    await receiptShown(page);
    assert.equal(sales(), before + 1);
  });
});
