// Products, price levels, customer levels, promotions and the point rule kept through their
// screens, against the real serving program and a real database, in Chromium; every change is
// read back from the database, and the prices and promotions are seen at the till.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { maybeShot, recordScreens } from "./support.mjs";

describe("catalogue and pricing", () => {
  const s = recordScreens("katalog");
  const { query, dialog, row, field, open, expectBanner } = s;
  const title = () => dialog().locator(".modal-head .title");
  let page, server;
  before(async () => {
    await s.start();
    ({ page, server } = s);
  });
  after(() => s.stop());

  test("a product created, refused, edited, deactivated and reactivated through its form", async () => {
    await open("produk", "ListProducts");
    await page.getByRole("button", { name: "Produk Baru" }).click();
    assert.equal(await title().textContent(), "Tambah Produk");
    assert.equal(await field("Satuan").inputValue(), "Pcs");
    assert.equal(await field("Stok Minimum").inputValue(), "10");
    assert.equal(await field("Harga Jual").inputValue(), "", "0 shows empty");
    const save = dialog().getByRole("button", { name: "Simpan Produk" });
    await field("Kode *").fill("BRG-900");
    assert.equal(await title().textContent(), "Tambah Produk", "typing the code keeps the add title");
    assert.equal(await save.isDisabled(), true, "no name yet");
    await field("Nama Produk *").fill("Teh Celup Uji");
    await field("Kategori").fill("  Minuman Dingin ");
    await field("Harga Beli").pressSequentially("4.5a00");
    assert.equal(await field("Harga Beli").inputValue(), "4500");
    await field("Harga Jual").fill("6000");
    await field("Stok").fill("30");

    // A refusal of the back end is shown as it comes, and the form keeps what was typed.
    await field("Kode *").fill("X".repeat(60));
    await save.click();
    const refusal = (await server.call("SaveProduct", [{ kode: "X".repeat(60), nama: "Teh Celup Uji", satuan: "Pcs" }])).error;
    assert.ok(refusal, "the back end refuses a code longer than its column");
    await expectBanner(refusal, false);
    assert.equal(await dialog().locator(".banner.fail").textContent(), refusal);
    assert.equal(await field("Nama Produk *").inputValue(), "Teh Celup Uji");

    await field("Kode *").fill("BRG-900");
    await save.click();
    await expectBanner("Tersimpan: Teh Celup Uji");
    assert.equal(await dialog().count(), 0);
    const product = () =>
      query(
        "SELECT p.nama, p.satuan, p.harga_beli, p.harga_jual, p.stok, p.stok_min, p.aktif, COALESCE(k.kode, '-') " +
          "FROM produk p LEFT JOIN kategori k ON k.id = p.kategori_id WHERE p.kode = 'BRG-900'",
      );
    assert.deepEqual(product(), [["Teh Celup Uji", "Pcs", "4500", "6000", "30", "10", "1", "MINUMAN_DINGIN"]]);

    await row("BRG-900").getByRole("button", { name: "Edit" }).click();
    assert.equal(await title().textContent(), "Edit Produk · BRG-900");
    assert.equal(await field("Kode *").isEditable(), false);
    await field("Harga Jual").fill("6500");
    await field("Stok Minimum").fill("40");
    // A till sells 5 while the form is open: the form still shows 30, and saving it keeps the sale.
    query("UPDATE produk SET stok = stok - 5 WHERE kode = 'BRG-900'");
    assert.equal(await field("Stok").inputValue(), "30");
    await save.click();
    // The banner of the first save says the same: the form closing is what tells this save is done.
    await dialog().waitFor({ state: "detached" });
    await expectBanner("Tersimpan: Teh Celup Uji");
    assert.deepEqual(product(), [["Teh Celup Uji", "Pcs", "4500", "6500", "25", "40", "1", "MINUMAN_DINGIN"]]);
    // Stock at or below its minimum is red.
    await row("BRG-900").locator("td").nth(5).locator(".red").waitFor();

    await row("BRG-900").getByRole("button", { name: "Nonaktifkan" }).click();
    assert.equal(await title().textContent(), "Nonaktifkan produk?");
    assert.equal(
      await dialog().locator(".remove-text").textContent(),
      "Produk Teh Celup Uji akan disembunyikan dari katalog aktif. Riwayat penjualan tidak terhapus.",
    );
    await dialog().getByRole("button", { name: "Nonaktifkan" }).click();
    await expectBanner("Teh Celup Uji dinonaktifkan.");
    assert.equal(product()[0][6], "0");
    await row("BRG-900").getByText("NONAKTIF").waitFor();
    await maybeShot(page, "produk");

    await row("BRG-900").getByRole("button", { name: "Edit" }).click();
    assert.equal(await field("Produk aktif (tampil di katalog & kasir)").isChecked(), false);
    await field("Produk aktif (tampil di katalog & kasir)").check();
    await save.click();
    await dialog().waitFor({ state: "detached" });
    await expectBanner("Tersimpan: Teh Celup Uji");
    assert.equal(product()[0][6], "1");
    await row("BRG-900").getByText("NONAKTIF").waitFor({ state: "detached" });
  });

  test("the product filter asks once, 250 ms after fast typing, and shows at most 200 rows", async () => {
    query(
      "INSERT INTO produk (kode, nama, harga_beli, harga_jual, stok, stok_min, created_at, updated_at) " +
        "SELECT CONCAT('ABC', LPAD(seq, 4, '0')), CONCAT('Barang abc ', seq), 100, 200, 50, 10, NOW(), NOW() FROM seq_1_to_230",
    );
    // The page's own calls and keystrokes, timed on the page's clock (recorded from the page's start on).
    await page.addInitScript(() => {
      const seen = (window.__seen = { calls: [], keys: [] });
      const fetch = window.fetch;
      window.fetch = (url, init) => {
        if (String(url).endsWith("/api/ListProducts")) seen.calls.push({ at: performance.now(), args: JSON.parse(init.body) });
        return fetch(url, init);
      };
      document.addEventListener("keydown", () => seen.keys.push(performance.now()), true);
    });
    await open("produk", "ListProducts");
    await page.evaluate(() => (window.__seen.calls.length = 0));
    const filter = page.getByPlaceholder("Cari produk (kode / nama / barcode)...");
    await filter.focus();
    await page.keyboard.type("abc", { delay: 40 });
    // Shown once every row is one of the typed text's products.
    await page.waitForFunction(() => {
      const rows = [...document.querySelectorAll("table.grid tbody tr")];
      return rows.length === 200 && rows.every((r) => r.textContent.includes("ABC"));
    });
    await page.waitForTimeout(400);
    const seen = await page.evaluate(() => window.__seen);
    assert.deepEqual(
      seen.calls.map((c) => c.args),
      [["abc", 200]],
    );
    assert.equal(seen.keys.length, 3);
    assert.ok(seen.calls[0].at >= seen.keys[2] + 240, `asked ${seen.calls[0].at - seen.keys[2]} ms after the last key`);
    assert.equal(await page.locator(".toolbar .count").textContent(), "200 produk");
    assert.equal(await page.locator("table.grid tbody tr").count(), 200);
  });

  test("a new price level with a product's own price there, and a customer level that carries it", async () => {
    await open("level-harga", "ListLevelHarga");
    await page.getByRole("button", { name: "Level Harga Baru" }).click();
    assert.equal(await title().textContent(), "Tambah Level Harga");
    assert.equal(await field("Urutan").inputValue(), "4", "after the three first-day levels");
    await field("Kode *").fill("MITRA");
    await field("Nama Level *").fill("Mitra Usaha");
    await dialog().getByRole("button", { name: "Simpan" }).click();
    await expectBanner("Tersimpan: Mitra Usaha");
    assert.deepEqual(query("SELECT nama, urutan, aktif FROM level_harga WHERE kode = 'MITRA'"), [["Mitra Usaha", "4", "1"]]);

    // The product's prices per level, reached from its row.
    await open("produk", "ListProducts");
    await page.getByPlaceholder("Cari produk (kode / nama / barcode)...").fill("001234");
    await row("001234").getByRole("button", { name: "Harga per Level" }).click();
    assert.equal(await title().textContent(), "Harga per Level · 001234");
    const level = (kode) => dialog().locator(`tr[data-level="${kode}"]`);
    await level("MITRA").waitFor();
    assert.deepEqual(await dialog().locator("tr[data-level]").evaluateAll((trs) => trs.map((t) => t.dataset.level)), ["ECERAN", "GROSIR", "GOLD", "MITRA"]);
    await level("MITRA").locator("input").fill("2750");
    await level("MITRA").getByRole("button", { name: "Simpan harga" }).click();
    await dialog().locator(".banner.ok", { hasText: "Harga Mitra Usaha disimpan: Rp 2.750." }).waitFor();
    await level("MITRA").locator("td").nth(2).getByText("harga khusus level ini", { exact: true }).waitFor();
    await level("GROSIR").locator("input").fill("3100");
    await level("GROSIR").getByRole("button", { name: "Simpan harga" }).click();
    await level("GROSIR").getByText("harga khusus level ini").waitFor();
    await maybeShot(page, "harga-per-level");
    await level("GROSIR").getByRole("button", { name: "Hapus harga" }).click();
    await level("GROSIR").getByText("ikut harga jual normal").waitFor();
    assert.deepEqual(
      query("SELECT l.kode, h.harga FROM harga_level h JOIN level_harga l ON l.id = h.level_id WHERE h.produk_kode = '001234' ORDER BY l.kode"),
      [["MITRA", "2750"]],
    );
    const resolved = await server.call("ResolvePrice", ["001234", "MITRA"]);
    assert.deepEqual(resolved, { result: 2750 });
    await page.keyboard.press("Escape");

    await open("level-pelanggan", "ListLevelPelanggan");
    await page.getByRole("button", { name: "Level Baru" }).click();
    await field("Kode *").fill("MITRA");
    await field("Nama *").fill("Pelanggan Mitra");
    await field("Diskon (%)").pressSequentially("2,5");
    assert.equal(await field("Diskon (%)").inputValue(), "2.5");
    await field("Minimal Poin").fill("500");
    await field("Pengali Poin").fill("1.5");
    await field("Level Harga").selectOption({ label: "Mitra Usaha" });
    await field("Diskon (%)").fill("120");
    assert.equal(await dialog().getByRole("button", { name: "Simpan" }).isDisabled(), true, "a discount above 100% is refused in the form");
    await dialog().getByText("Diskon tidak boleh lebih dari 100%.").waitFor();
    await field("Diskon (%)").fill("2.5");
    await dialog().getByRole("button", { name: "Simpan" }).click();
    await expectBanner("Tersimpan: Pelanggan Mitra");
    assert.deepEqual(
      query(
        "SELECT p.nama, p.diskon_persen, p.min_poin, p.poin_multiplier, h.kode, p.aktif FROM level_pelanggan p " +
          "LEFT JOIN level_harga h ON h.id = p.harga_level_id WHERE p.kode = 'MITRA'",
      ),
      [["Pelanggan Mitra", "2.5", "500", "1.5", "MITRA", "1"]],
    );
    await row("MITRA").filter({ hasText: /2,5%.*500.*×1,5.*Mitra Usaha/ }).waitFor();
    await maybeShot(page, "level-pelanggan");
  });

  test("a product promotion chosen through the product picker, its status, and the point rule", async () => {
    await open("promosi", "ListPromosi");
    await page.getByRole("button", { name: "Promosi Baru" }).click();
    await field("Kode *").fill("HEMAT-TEH");
    await field("Nama Promosi *").fill("Hemat Teh Botol");
    await field("Potongan (%) *").fill("10");
    await field("Berlaku Untuk").selectOption("PRODUK");
    const save = dialog().getByRole("button", { name: "Simpan Promosi" });
    assert.equal(await save.isDisabled(), true, "no product chosen yet");
    await dialog().getByRole("button", { name: "Pilih Produk" }).click();
    const picker = page.getByRole("dialog").filter({ hasText: "Pilih Produk" }).last();
    await picker.getByPlaceholder("Cari produk (kode / nama / barcode)...").fill("teh botol");
    await picker.locator("tr", { hasText: "001235" }).waitFor();
    await page.keyboard.press("Enter");
    await dialog().getByRole("button", { name: "001235 · Teh Botol Melati 350 ml" }).waitFor();
    await save.click();
    await expectBanner("Tersimpan: Hemat Teh Botol");
    assert.deepEqual(
      query("SELECT tipe, nilai, scope, produk_kode, min_total, COALESCE(dari, '-'), COALESCE(sampai, '-'), aktif FROM promosi WHERE kode = 'HEMAT-TEH'"),
      [["PERSEN", "10", "PRODUK", "001235", "0", "-", "-", "1"]],
    );
    await row("HEMAT-TEH").filter({ hasText: /Produk 001235.*10%.*tanpa batas waktu.*BERLAKU/ }).waitFor();

    // A total promotion that starts later reads as scheduled; its window is stored to the second.
    await page.getByRole("button", { name: "Promosi Baru" }).click();
    await field("Kode *").fill("AKHIR-TAHUN");
    await field("Nama Promosi *").fill("Potongan Akhir Tahun");
    await field("Jenis Potongan").selectOption("NOMINAL");
    await field("Potongan (Rp) *").fill("5000");
    await field("Minimal Belanja (Rp)").fill("100000");
    await field("Mulai Berlaku").fill("2099-12-01T08:00:00");
    await field("Akhir Berlaku").fill("2099-11-30T23:59:59");
    await dialog().getByText("akhir berlaku tidak boleh sebelum mulai berlaku").waitFor();
    assert.equal(await dialog().getByRole("button", { name: "Simpan Promosi" }).isDisabled(), true);
    await field("Akhir Berlaku").fill("2099-12-31T23:59:59");
    await dialog().getByRole("button", { name: "Simpan Promosi" }).click();
    await expectBanner("Tersimpan: Potongan Akhir Tahun");
    assert.deepEqual(
      query("SELECT tipe, nilai, scope, min_total, dari, sampai FROM promosi WHERE kode = 'AKHIR-TAHUN'"),
      [["NOMINAL", "5000", "TOTAL", "100000", "2099-12-01 08:00:00", "2099-12-31 23:59:59"]],
    );
    await row("AKHIR-TAHUN").filter({ hasText: /TERJADWAL/ }).waitFor();

    await row("AKHIR-TAHUN").getByRole("button", { name: "Nonaktifkan" }).click();
    await dialog().getByRole("button", { name: "Nonaktifkan" }).click();
    await expectBanner("Potongan Akhir Tahun dinonaktifkan.");
    assert.deepEqual(query("SELECT aktif FROM promosi WHERE kode = 'AKHIR-TAHUN'"), [["0"]]);
    await row("AKHIR-TAHUN").filter({ hasText: /NONAKTIF/ }).waitFor();

    await page.getByRole("button", { name: "Ubah Aturan Poin" }).click();
    assert.equal(await field("Belanja per 1 Poin (Rp)").inputValue(), "10000");
    await field("Belanja per 1 Poin (Rp)").fill("5000");
    await dialog().getByRole("button", { name: "Simpan Aturan" }).click();
    await expectBanner("Aturan poin tersimpan.");
    assert.deepEqual(query("SELECT rupiah_per_poin, poin_per_rupiah FROM aturan_poin"), [["5000", "100"]]);
    await page.getByTestId("point-rule").filter({ hasText: /Belanja Rp 5\.000 = 1 poin/ }).waitFor();
    await maybeShot(page, "promosi");
  });
  test("at the till: the new level's own price and the product promotion priced into a sale", async () => {
    // The cashier screen loads the levels and promotions kept in the screens above.
    await page.goto("about:blank");
    await page.goto(`${server.base}/#/kasir`);
    await page.getByTestId("scan").waitFor();
    const mitra = page.locator('.k-levels button[data-level="MITRA"]');
    await mitra.click();
    await page.locator(".toast", { hasText: "Level harga: MITRA" }).first().waitFor();
    for (const code of ["2*001234", "001235"]) {
      await page.getByTestId("scan").focus();
      await page.keyboard.type(code);
      await page.keyboard.press("Enter");
    }
    const lines = () =>
      page.locator(".k-cart tbody tr:not(.empty-row)").evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent.trim())));
    await page.waitForFunction(() => document.querySelectorAll(".k-cart tbody tr:not(.empty-row)").length === 2);
    assert.deepEqual(
      (await lines()).map((c) => [c[1], c[3], c[4]]),
      [["001234", "2.750", "2"], ["001235", "4.000", "1"]],
      "the level's own price for 001234, the normal price for 001235",
    );
    // 9 500 less 10 % of 4 000 (the promotion of 001235); PPN round(9 100 × 0.11) = 1 001.
    await page.waitForFunction(() => document.querySelector("[data-testid=amount]")?.getAttribute("aria-label") === "10.101");

    await page.keyboard.press("F4");
    await page.getByText("Pembayaran · TUNAI").waitFor();
    await page.getByRole("button", { name: "Uang Pas" }).click();
    await page.keyboard.press("F9");
    await page.getByTestId("receipt").waitFor();
    const no = await page.getByTestId("last-no").textContent();
    assert.deepEqual(query(`SELECT subtotal, diskon, ppn, total, bayar FROM penjualan WHERE id = '${no}'`), [["9500", "400", "1001", "10101", "10101"]]);
    assert.deepEqual(query(`SELECT kode, qty, harga FROM penjualan_item WHERE penjualan_id = '${no}' ORDER BY id`), [
      ["001234", "2", "2750"],
      ["001235", "1", "4000"],
    ]);
  });
});
