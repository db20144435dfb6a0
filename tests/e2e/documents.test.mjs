// The document screens (sales history, purchases, returns, stock counts, stock ledger) against the
// real serving program on a private database, in Chromium; every action is checked in the
// database afterwards.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import { launchBrowser, maybeShot, sharedOrOwnMariaDB, startServer, tempDir, uniqueDbName } from "./support.mjs";

const pad2 = (n) => String(n).padStart(2, "0");
// The local date `days` days from today as YYYY-MM-DD (negative: in the past).
function dayFromToday(days) {
  const d = new Date();
  d.setDate(d.getDate() + days);
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}
const TODAY = dayFromToday(0);
// YYYY-MM-DD as the date fields show and take it: DD/MM/YYYY.
const dmy = (iso) => iso.split("-").reverse().join("/");
const YESTERDAY = dayFromToday(-1);
const rp = (v) => "Rp " + Math.round(v).toLocaleString("id-ID");
// Waits until `ok()` holds (the screens load 300 ms after a filter changes).
async function until(ok, what) {
  for (let i = 0; i < 300; i++) {
    if (await ok()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`still not so: ${what}`);
}

describe("document screens", () => {
  let db, server, browser, page, dataDir, dbName, session;
  const sql = (q) =>
    execFileSync("mariadb", ["--no-defaults", "--protocol=tcp", "-h127.0.0.1", `-P${db.port}`, "-uroot", "-N", "-B", dbName, "-e", q], {
      encoding: "utf8",
    }).trim();
  const rowsOf = (q) => (sql(q) === "" ? [] : sql(q).split("\n").map((l) => l.split("\t")));
  const stok = (kode) => Number(sql(`SELECT stok FROM produk WHERE kode = '${kode}'`));
  const call = async (op, args = []) => {
    const r = await server.call(op, args);
    assert.equal(r.error, undefined, `${op}: ${r.error}`);
    return r.result;
  };

  // Opens a screen afresh: by way of the home view, so nothing of an earlier test stays open.
  const view = async (key) => {
    for (const k of ["menu", key]) {
      await page.evaluate((h) => (window.location.hash = `/${h}`), k);
      await page.locator(`main .view[data-view="${k}"]`).waitFor();
    }
    await page.locator(`main .view[data-view="${key}"] .list-screen`).waitFor();
  };
  const banner = () => page.locator(".list-screen > .banner");
  const dialog = () => page.getByRole("dialog");
  const row = (text) => page.locator("table.grid tbody tr", { hasText: text });

  let creditSale, cashSale;

  before(async () => {
    db = sharedOrOwnMariaDB();
    dataDir = tempDir("kel-e2e-docs-data-");
    dbName = uniqueDbName("docs");
    server = await startServer({
      dataDir,
      env: { KASIR_DB_HOST: "127.0.0.1", KASIR_DB_PORT: String(db.port), KASIR_DB_USER: "root", KASIR_DB_PASSWORD: "", KASIR_DB_NAME: dbName },
    });
    await call("SetPPNRate", [0]); // the sales below are priced without PPN
    session = await call("GetSession");
    const pelanggan = (await call("ListPelanggan")).find((p) => p.kode === "PL-0001");
    // A credit sale of 3 sacks of rice (195.000) with 20.000 down, due today and then left until it
    // is overdue (due yesterday); and a cash sale of 4 packs of coffee that a customer later brings
    // 2 of back. PL-0001's level gives no discount and points × 1.
    const beras = { kode: "001238", nama: "Beras Pandan Wangi 5 kg", harga: 65000, qty: 3, satuan: "Karung", disc: 0, total: 195000 };
    creditSale = await call("PayAndPrint", [
      {
        kasir: "Sari", shift: "Pagi", pelangganId: pelanggan.id, items: [beras], subtotal: 195000, diskon: 0, ppn: 0, totalAkhir: 195000,
        poinMasuk: 19, metode: "TUNAI", bayar: 20000, caraBayar: "KREDIT", jatuhTempo: TODAY,
      },
    ]);
    sql(`UPDATE penjualan SET jatuh_tempo = '${YESTERDAY}' WHERE id = '${creditSale.id}'`);
    creditSale.jatuhTempo = YESTERDAY;
    const kopi = { kode: "001241", nama: "Kopi Bubuk Robusta 165 g", harga: 14500, qty: 4, satuan: "Pcs", disc: 0, total: 58000 };
    cashSale = await call("PayAndPrint", [
      { kasir: "Sari", shift: "Pagi", items: [kopi], subtotal: 58000, diskon: 0, ppn: 0, totalAkhir: 58000, poinMasuk: 5, metode: "TUNAI", bayar: 60000, caraBayar: "TUNAI" },
    ]);
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    await page.goto(server.url);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (db && dbName) sql(`DROP DATABASE IF EXISTS ${dbName}`);
    db?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  test("a credit sale is found by date, paid by an instalment typed as 75.000, then settled with Lunasi", async () => {
    await view("penjualan");
    await page.getByRole("button", { name: "Hari Ini" }).click();
    assert.equal(await page.getByLabel("Tanggal").inputValue(), dmy(TODAY));
    const saleRow = row(creditSale.no);
    const badge = saleRow.locator(".badge");
    assert.equal(await badge.textContent(), `BON LEWAT ${YESTERDAY}`);
    assert.match(await badge.getAttribute("class"), /danger/);
    assert.equal(await saleRow.locator("td").nth(7).textContent(), rp(175000));
    assert.equal(await page.locator(".summary-item", { hasText: "Sisa Piutang" }).locator(".value").textContent(), rp(175000));
    await maybeShot(page, "penjualan");

    await saleRow.getByRole("button", { name: "Detail" }).click();
    const box = dialog().getByTestId("pay-box");
    assert.equal(await dialog().locator(".modal-head .title").textContent(), `Detail · ${creditSale.no}`);
    assert.match(await box.locator(".pay-head").textContent(), /^Terima Cicilan · sisa Rp 175\.000$/);
    const pay = box.getByRole("button", { name: /^Terima / });
    assert.equal(await pay.isDisabled(), true);
    await box.getByPlaceholder("Nominal").fill("75.000");
    assert.equal(await pay.textContent(), "Terima Rp 75.000");
    await pay.click();
    await box.locator(".pay-head", { hasText: rp(100000) }).waitFor();
    assert.equal(await box.getByPlaceholder("Nominal").inputValue(), "");
    await maybeShot(page, "penjualan-detail");

    // More than what is left: the back end's text inside the box, and what was typed stays.
    await box.getByPlaceholder("Nominal").fill("100.001");
    await box.getByPlaceholder("Catatan (opsional)").fill("kelebihan");
    await pay.click();
    assert.equal(await box.getByRole("alert").textContent(), "nominal melebihi sisa piutang Rp 100.000");
    assert.equal(await box.getByPlaceholder("Nominal").inputValue(), "100.001");

    await box.getByPlaceholder("Catatan (opsional)").fill("");
    await box.getByRole("button", { name: "Lunasi" }).click();
    await box.waitFor({ state: "detached" });
    assert.equal(await dialog().locator(".history-row").count(), 3);
    assert.deepEqual(
      rowsOf(`SELECT jumlah, metode, catatan FROM pembayaran_piutang WHERE penjualan_id = '${creditSale.id}' ORDER BY id`),
      [["20000", "TUNAI", `DP penjualan ${creditSale.no}`], ["75000", "TUNAI", ""], ["100000", "TUNAI", "Pelunasan"]],
    );
    assert.equal(sql(`SELECT dibayar FROM penjualan WHERE id = '${creditSale.id}'`), "195000");

    await dialog().getByRole("button", { name: "Tutup" }).first().click();
    await badge.filter({ hasText: /^BON$/ }).waitFor();
    assert.doesNotMatch(await badge.getAttribute("class"), /danger/);
    assert.equal(await saleRow.locator("td").nth(7).textContent(), rp(0));
    assert.match(await saleRow.locator("td").nth(7).locator(".num").getAttribute("class"), /muted/);
  });

  let po;

  test("a credit order with two lines picked by name is received, then paid off in two steps", async () => {
    const kopiBefore = stok("001241");
    const sardenBefore = stok("001252");
    const sardenBeli = (await call("GetProductRow", ["001252"])).hargaBeli;
    await view("pembelian");
    await page.getByRole("button", { name: "PO Baru" }).click();
    const form = dialog();
    await form.getByRole("combobox", { name: "Supplier *" }).selectOption("SUP-0002");

    // First line: typed by name, chosen with the keyboard; its price changed by hand.
    const line1 = form.locator("tr[data-line='0']");
    // The list of the whole text, not of a part typed before it (the search waits for a pause).
    const searched = page.waitForResponse((r) => r.url().endsWith("/api/SearchProducts") && (r.request().postData() ?? "").includes("kopi bub"));
    await line1.getByRole("combobox", { name: "Kode / nama" }).pressSequentially("kopi bub");
    await searched;
    await page.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
    await form.getByRole("option", { name: /Kopi Bubuk Robusta/ }).waitFor();
    await line1.getByRole("combobox", { name: "Kode / nama" }).press("ArrowDown");
    await line1.getByRole("combobox", { name: "Kode / nama" }).press("Enter");
    await line1.locator(".line-name", { hasText: "Kopi Bubuk Robusta 165 g" }).waitFor();
    assert.equal(await line1.getByRole("combobox", { name: "Kode / nama" }).inputValue(), "001241");
    await line1.getByPlaceholder("Harga").fill("12000");
    await line1.getByPlaceholder("Qty").fill("10");

    // Second line: chosen with a click; it takes the product's purchase price.
    await form.getByRole("button", { name: "Baris", exact: true }).click();
    const line2 = form.locator("tr[data-line='1']");
    await line2.getByRole("combobox", { name: "Kode / nama" }).pressSequentially("sarden");
    await form.getByRole("option", { name: /Sarden Kaleng/ }).click();
    await line2.locator(".line-name", { hasText: "Sarden Kaleng" }).waitFor();
    assert.equal(await line2.getByPlaceholder("Harga").inputValue(), String(sardenBeli));
    await line2.getByPlaceholder("Qty").fill("5");

    await form.getByRole("combobox", { name: "Cara Bayar *" }).selectOption("KREDIT");
    await form.getByLabel("Jatuh Tempo *").fill(dmy(dayFromToday(30)));
    await maybeShot(page, "pembelian-baru");
    await form.getByRole("button", { name: "Buat Pesanan" }).click();
    await banner().filter({ hasText: "Pesanan dibuat: PB-" }).waitFor();
    await form.waitFor({ state: "detached" });
    po = (await banner().textContent()).replace("Pesanan dibuat: ", "");
    const total = 12000 * 10 + sardenBeli * 5;
    assert.deepEqual(rowsOf(`SELECT status, cara_bayar, jatuh_tempo, total FROM pembelian WHERE id = '${po}'`), [["DRAFT", "KREDIT", dayFromToday(30), String(total)]]);
    assert.deepEqual(rowsOf(`SELECT kode, satuan, harga, qty FROM pembelian_item WHERE pembelian_id = '${po}' ORDER BY kode`), [
      ["001241", "Pcs", "12000", "10"],
      ["001252", "Kaleng", String(sardenBeli), "5"],
    ]);

    // Not received yet: "Terima" is offered and the detail has no payables box, credit or not.
    const poRow = row(po);
    assert.equal(await poRow.locator(".badge").nth(1).textContent(), "KREDIT · BELUM");
    await poRow.getByRole("button", { name: "Detail" }).click();
    await dialog().locator(".modal-head .title", { hasText: `Detail PO · ${po}` }).waitFor();
    assert.equal(await dialog().getByTestId("pay-box").count(), 0);
    await dialog().locator(".modal-foot").getByRole("button", { name: "Tutup" }).click();

    await poRow.getByRole("button", { name: "Terima" }).click();
    await banner().filter({ hasText: `Diterima: ${po}. stok & mutasi dicatat, harga beli diperbarui.` }).waitFor();
    await poRow.getByRole("button", { name: "Terima" }).waitFor({ state: "detached" });
    assert.equal(stok("001241"), kopiBefore + 10);
    assert.equal(stok("001252"), sardenBefore + 5);
    assert.equal(sql("SELECT harga_beli FROM produk WHERE kode = '001241'"), "12000");
    assert.deepEqual(rowsOf(`SELECT kode, delta, ref_type FROM mutasi_stok WHERE ref_id = '${po}' ORDER BY kode`), [
      ["001241", "10", "PEMBELIAN"],
      ["001252", "5", "PEMBELIAN"],
    ]);

    await poRow.getByRole("button", { name: "Detail" }).click();
    const box = dialog().getByTestId("pay-box");
    assert.equal(await box.locator(".pay-head").textContent(), `Bayar Hutang · sisa ${rp(total)}`);
    await maybeShot(page, "pembelian-detail");
    await box.getByPlaceholder("Nominal").fill("50.000");
    await box.getByRole("button", { name: "Bayar Rp 50.000" }).click();
    await banner().filter({ hasText: `Dibayar. Sisa hutang: ${rp(total - 50000)}` }).waitFor();
    await box.locator(".pay-head", { hasText: rp(total - 50000) }).waitFor();
    await box.getByRole("combobox", { name: "Metode" }).selectOption("TRANSFER");
    await box.getByRole("button", { name: "Lunasi" }).click();
    await banner().filter({ hasText: "Hutang LUNAS." }).waitFor();
    await box.waitFor({ state: "detached" });
    assert.deepEqual(rowsOf(`SELECT jumlah, metode, catatan FROM pembayaran_hutang WHERE pembelian_id = '${po}' ORDER BY id`), [
      ["50000", "TUNAI", ""],
      [String(total - 50000), "TRANSFER", "Pelunasan"],
    ]);
    assert.equal(sql(`SELECT dibayar FROM pembelian WHERE id = '${po}'`), String(total));
    await dialog().locator(".modal-foot").getByRole("button", { name: "Tutup" }).click();
    assert.equal(await poRow.locator(".badge").nth(1).textContent(), "KREDIT · LUNAS");
    await maybeShot(page, "pembelian");
  });

  test("an order whose only line has no code is refused with the back end's text and the form stays", async () => {
    const before = sql("SELECT COUNT(*) FROM pembelian");
    await view("pembelian");
    await page.getByRole("button", { name: "PO Baru" }).click();
    const form = dialog();
    const create = form.getByRole("button", { name: "Buat Pesanan" });
    assert.equal(await create.isDisabled(), true); // no supplier chosen yet
    await form.getByRole("combobox", { name: "Supplier *" }).selectOption("SUP-0001");
    await form.locator("tr[data-line='0']").getByPlaceholder("Qty").fill("3");
    await create.click();
    await banner().filter({ hasText: "minimal satu item pembelian" }).waitFor();
    assert.equal(await banner().getAttribute("class"), "banner fail");
    assert.equal(await form.locator(".modal-head .title").textContent(), "Pesanan Pembelian Baru");
    assert.equal(await form.getByRole("combobox", { name: "Supplier *" }).inputValue(), "SUP-0001");
    assert.equal(sql("SELECT COUNT(*) FROM pembelian"), before);
    await maybeShot(page, "pembelian-tolak");
    await form.getByRole("button", { name: "Batal" }).click();
  });

  test("a sales return takes over a line of the sale it names; a purchase return takes a scanned code; both move stock", async () => {
    const kopiBefore = stok("001241");
    await view("retur-penjualan");
    await page.getByRole("button", { name: "Buat Retur" }).click();
    const form = dialog();
    assert.equal(await form.locator(".modal-head .title").textContent(), "Retur Penjualan");
    assert.equal(await form.getByLabel("Kasir").inputValue(), session.kasir);
    await form.getByPlaceholder("TRX-...").fill(cashSale.no);
    const sold = form.getByTestId("sold-lines");
    const soldKopi = sold.locator(".sold-line", { hasText: "Kopi Bubuk Robusta 165 g" });
    assert.match(await soldKopi.textContent(), /4 bisa diretur × Rp 14\.500/);
    await soldKopi.getByRole("button", { name: "Ambil" }).click();
    const line = form.locator("tr[data-line='0']");
    assert.equal(await line.getByRole("combobox", { name: "Kode / nama" }).inputValue(), "001241");
    // The price is the sale's, not typed.
    assert.equal(await line.getByTestId("harga").textContent(), "Rp 14.500");
    assert.equal(await line.getByText("maks 4").count(), 1);
    await line.getByPlaceholder("Qty").fill("9"); // more than was sold is held at what was sold
    assert.equal(await line.getByPlaceholder("Qty").inputValue(), "4");
    await line.getByPlaceholder("Qty").fill("2");
    assert.equal(await soldKopi.getByRole("button", { name: "Ambil" }).isDisabled(), true);
    await form.getByPlaceholder("cth: barang rusak, salah kirim...").fill("kemasan sobek");
    await maybeShot(page, "retur-penjualan-baru");
    await form.getByRole("button", { name: "Simpan Retur" }).click();
    await banner().filter({ hasText: "Retur dibuat: PENJUALAN-" }).waitFor();
    const rj = (await banner().textContent()).replace("Retur dibuat: ", "");
    assert.deepEqual(rowsOf(`SELECT tipe, ref_id, kasir, alasan, total FROM retur WHERE id = '${rj}'`), [["PENJUALAN", cashSale.no, session.kasir, "kemasan sobek", "29000"]]);
    assert.equal(stok("001241"), kopiBefore + 2);
    assert.deepEqual(rowsOf(`SELECT delta, ref_type FROM mutasi_stok WHERE ref_id = '${rj}'`), [["2", "RETUR_PENJUALAN"]]);

    await row(rj).getByRole("button", { name: "Detail" }).click();
    await dialog().locator(".modal-head .title", { hasText: `Detail Retur · ${rj}` }).waitFor();
    assert.equal(await dialog().locator("table.items tbody tr").count(), 1);
    assert.match(await dialog().locator("table.items tbody tr").textContent(), /Kopi Bubuk Robusta 165 g.*001241.*2.*Rp 29\.000/);
    await maybeShot(page, "retur-detail");
    await dialog().locator(".modal-foot").getByRole("button", { name: "Tutup" }).click();

    // Purchase return: the order's lines are offered too; the code typed and Enter (as a scanner
    // sends it) takes the product at once, at the order's price and up to what it brought.
    const sardenBefore = stok("001252");
    const sardenBeli = Number(sql(`SELECT harga FROM pembelian_item WHERE pembelian_id = '${po}' AND kode = '001252'`));
    await view("retur-pembelian");
    await page.getByRole("button", { name: "Buat Retur" }).click();
    assert.equal(await dialog().locator(".modal-head .title").textContent(), "Retur Pembelian");
    await dialog().getByPlaceholder("PB-...").fill(po);
    await dialog().getByTestId("sold-lines").locator(".sold-line", { hasText: "Sarden Kaleng" }).waitFor();
    assert.equal(await dialog().getByTestId("sold-lines").locator(".sold-line").count(), 2);
    const pline = dialog().locator("tr[data-line='0']");
    await pline.getByRole("combobox", { name: "Kode / nama" }).fill("8998866200197");
    await pline.getByRole("combobox", { name: "Kode / nama" }).press("Enter");
    await pline.locator(".line-name", { hasText: "Sarden Kaleng" }).waitFor();
    assert.equal(await pline.getByRole("combobox", { name: "Kode / nama" }).inputValue(), "001252");
    assert.equal(await pline.getByTestId("harga").textContent(), rp(sardenBeli));
    assert.equal(await pline.getByText("maks 5").count(), 1);
    await pline.getByPlaceholder("Qty").fill("3");
    await dialog().getByRole("button", { name: "Simpan Retur" }).click();
    await banner().filter({ hasText: "Retur dibuat: PEMBELIAN-" }).waitFor();
    const rb = (await banner().textContent()).replace("Retur dibuat: ", "");
    assert.deepEqual(rowsOf(`SELECT tipe, ref_id, total FROM retur WHERE id = '${rb}'`), [["PEMBELIAN", po, String(sardenBeli * 3)]]);
    assert.equal(stok("001252"), sardenBefore - 3);
    assert.deepEqual(rowsOf(`SELECT delta, ref_type FROM mutasi_stok WHERE ref_id = '${rb}'`), [["-3", "RETUR_PEMBELIAN"]]);
    assert.equal(await row(rb).count(), 1);
    assert.equal(await row(rj).count(), 0); // sales returns are not listed here
    await maybeShot(page, "retur-pembelian");
  });

  test("a return stays within its document: an unknown receipt is named, what came back is gone from the offer, a product the sale never had is refused", async () => {
    const returs = () => sql("SELECT COUNT(*) FROM retur");
    const before = returs();
    const kopi = stok("001241");
    await view("retur-penjualan");
    await page.getByRole("button", { name: "Buat Retur" }).click();
    const form = dialog();
    await form.getByPlaceholder("TRX-...").fill("TRX-TIDAK-ADA");
    assert.equal(await form.getByTestId("ref-error").textContent(), "No. struk tidak ditemukan");

    // The sale of 4 coffees of which 2 came back in the test before: 2 are left.
    await form.getByPlaceholder("TRX-...").fill(cashSale.no);
    await form.getByTestId("ref-error").waitFor({ state: "detached" });
    const soldKopi = form.getByTestId("sold-lines").locator(".sold-line", { hasText: "Kopi Bubuk Robusta 165 g" });
    assert.match(await soldKopi.textContent(), /sisa 2 dari 4/);
    await soldKopi.getByRole("button", { name: "Ambil" }).click();
    const line = form.locator("tr[data-line='0']");
    await line.getByText("maks 2").waitFor();
    await line.getByPlaceholder("Qty").fill("5");
    assert.equal(await line.getByPlaceholder("Qty").inputValue(), "2");

    // A product typed that the sale never had: the line says so, and the program refuses it.
    await form.getByRole("button", { name: "Baris", exact: true }).click();
    const other = form.locator("tr[data-line='1']");
    await other.getByRole("combobox", { name: "Kode / nama" }).fill("001236");
    await other.getByRole("combobox", { name: "Kode / nama" }).press("Enter");
    await other.locator(".line-name", { hasText: "Air Mineral" }).waitFor();
    await other.getByText("tidak ada di struk ini").waitFor();
    await maybeShot(page, "retur-batas");
    await form.getByRole("button", { name: "Simpan Retur" }).click();
    await banner().filter({ hasText: `001236 (baris 2) tidak ada di struk ${cashSale.no}` }).waitFor();
    assert.equal(returs(), before);
    assert.equal(stok("001241"), kopi);

    // Without it the rest goes through; after it nothing of the sale is left to offer.
    await other.getByRole("button", { name: "Hapus baris" }).click();
    await form.getByRole("button", { name: "Simpan Retur" }).click();
    await banner().filter({ hasText: "Retur dibuat: PENJUALAN-" }).waitFor();
    assert.equal(stok("001241"), kopi + 2);
    assert.equal(sql(`SELECT SUM(i.qty) FROM retur_item i JOIN retur r ON r.id = i.retur_id WHERE r.ref_id = '${cashSale.no}'`), "4");
    await page.getByRole("button", { name: "Buat Retur" }).click();
    await dialog().getByPlaceholder("TRX-...").fill(cashSale.no);
    const again = dialog().getByTestId("sold-lines").locator(".sold-line", { hasText: "Kopi Bubuk Robusta 165 g" });
    await again.filter({ hasText: "sisa 0 dari 4" }).waitFor();
    assert.equal(await again.getByRole("button", { name: "Ambil" }).isDisabled(), true);
    await dialog().getByRole("button", { name: "Batal" }).click();
  });

  test("a stock count: typos are refused where they are typed, an empty field counts nothing, and approval asks first", async () => {
    const teh = stok("001235");
    const air = stok("001236");
    const roti = stok("001237");
    const mi = stok("001234");
    await view("opname");
    await page.getByRole("button", { name: "Sesi Baru" }).click();
    await dialog().getByRole("combobox", { name: "Lokasi" }).selectOption("TOKO");
    await dialog().getByPlaceholder("cth: opname bulanan").fill("opname rak depan");
    await dialog().getByRole("button", { name: "Buat Sesi" }).click();
    await banner().filter({ hasText: "Sesi opname dibuat: OP-" }).waitFor();
    const op = (await banner().textContent()).replace("Sesi opname dibuat: ", "");
    assert.deepEqual(rowsOf(`SELECT status, lokasi, catatan FROM opname WHERE id = '${op}'`), [["BERJALAN", "TOKO", "opname rak depan"]]);

    const updates = [];
    page.on("request", (r) => {
      if (r.url().endsWith("/api/UpdateOpnameItem")) updates.push(JSON.parse(r.postData()));
    });
    await row(op).getByRole("button", { name: "Buka" }).click();
    const count = dialog();
    await count.locator(".modal-head .title", { hasText: `Opname · ${op}` }).waitFor();
    assert.equal(await count.locator(".foot-note").textContent(), "Isi stok fisik, lalu Setujui");
    const fisik = (kode) => count.getByLabel(`Fisik ${kode}`);
    const lineOf = (kode) => count.locator(`tr[data-kode="${kode}"]`);
    // A line not counted shows an empty field with the system's stock as its hint.
    assert.equal(await fisik("001235").inputValue(), "");
    assert.equal(await fisik("001235").getAttribute("placeholder"), String(teh));

    await fisik("001235").pressSequentially(`${teh - 3}x`); // the letter is refused as typed, and said so
    assert.equal(await fisik("001235").inputValue(), String(teh - 3));
    assert.equal(await lineOf("001235").getByRole("alert").textContent(), "Hanya angka 0-9 yang bisa diisi");
    await fisik("001235").press("Enter"); // on to the next line, which records this one
    await lineOf("001235").locator("td", { hasText: "-3" }).waitFor();
    assert.match(await lineOf("001235").locator("td").nth(3).getAttribute("class"), /danger/);

    await fisik("001236").fill(String(air + 5));
    await fisik("001234").focus(); // leaves 001236
    await lineOf("001236").locator("td", { hasText: "+5" }).waitFor();

    // A minus sign is refused where it is typed; letters alone leave the field empty, which counts
    // nothing: neither line is sent, both keep their stock.
    await fisik("001237").pressSequentially("-2");
    assert.equal(await fisik("001237").inputValue(), "2");
    assert.equal(await lineOf("001237").getByRole("alert").textContent(), "Tanpa tanda minus: isi angka 0 atau lebih");
    await fisik("001237").fill("");
    await fisik("001234").pressSequentially("abc");
    assert.equal(await fisik("001234").inputValue(), "");
    await maybeShot(page, "opname-salah-ketik");
    await fisik("001236").focus();
    assert.equal(await lineOf("001234").getByRole("alert").count(), 0); // the note goes with the focus
    assert.deepEqual(
      updates.map(([, n]) => n),
      [teh - 3, air + 5],
    );

    // Approval asks first, with the number of lines and the value of what changes; going back
    // applies nothing.
    const nilai = Number(sql(`SELECT SUM(selisih_nilai) FROM opname_item WHERE opname_id = '${op}'`));
    await count.getByRole("button", { name: "Setujui & Terapkan" }).click();
    const ask = page.getByRole("dialog").filter({ hasText: "TERAPKAN OPNAME?" });
    await ask.waitFor();
    assert.match(await ask.textContent(), new RegExp(`2 baris akan mengubah stok, dengan selisih nilai ${rp(nilai).replace(".", "\\.")}\\.`));
    await maybeShot(page, "opname-konfirmasi");
    await ask.getByRole("button", { name: "Kembali" }).click();
    await ask.waitFor({ state: "detached" });
    assert.equal(sql(`SELECT status FROM opname WHERE id = '${op}'`), "BERJALAN");
    assert.equal(stok("001235"), teh);
    assert.equal(sql(`SELECT COUNT(*) FROM mutasi_stok WHERE ref_id = '${op}'`), "0");

    await count.getByRole("button", { name: "Setujui & Terapkan" }).click();
    await ask.getByRole("button", { name: "Terapkan" }).click();
    await banner().filter({ hasText: `Opname ${op} disetujui. Selisih stok diterapkan.` }).waitFor();
    await count.waitFor({ state: "detached" });
    assert.equal(updates.length, 2);
    assert.equal(sql(`SELECT status FROM opname WHERE id = '${op}'`), "SELESAI");
    assert.equal(stok("001235"), teh - 3);
    assert.equal(stok("001236"), air + 5);
    assert.equal(stok("001237"), roti);
    assert.equal(stok("001234"), mi);
    assert.deepEqual(rowsOf(`SELECT kode, delta FROM mutasi_stok WHERE ref_type = 'OPNAME' AND ref_id = '${op}' ORDER BY kode`), [
      ["001235", "-3"],
      ["001236", "5"],
    ]);
    assert.match(await row(op).textContent(), /SELESAI.*2/);
    await maybeShot(page, "opname");

    // The ledger of one product, found by its name, shows the adjustment.
    await view("mutasi");
    const produk = page.getByRole("combobox", { name: "Produk" });
    await produk.pressSequentially("teh botol");
    await page.getByRole("option", { name: /Teh Botol Melati/ }).click();
    assert.equal(await produk.inputValue(), "001235");
    const rows = page.locator("table.grid tbody tr");
    await until(async () => (await rows.count()) === 1 && (await rows.locator("td").nth(1).textContent()) === "001235", "only 001235 listed");
    const adj = row(op);
    assert.match(await adj.textContent(), new RegExp(`001235.*-3.*${teh - 3}.*OPNAME.*${op}.*Stok opname ${op}`));
    assert.match(await adj.locator("td").nth(3).locator("span").getAttribute("class"), /danger/);
    await maybeShot(page, "mutasi");
  });

  test("a count that wipes most of a product's stock is marked and named in the question; cleared again, the line counts nothing", async () => {
    const mi = stok("001234");
    const op = await call("CreateOpname", ["GUDANG", ""]);
    await view("opname");
    await row(op).getByRole("button", { name: "Buka" }).click();
    const count = dialog();
    const fisik = count.getByLabel("Fisik 001234");
    await fisik.fill("3"); // a typo for 300-something
    await count.getByLabel("Fisik 001235").focus();
    const line = count.locator('tr[data-kode="001234"]');
    await line.locator("td", { hasText: String(3 - mi) }).waitFor();
    assert.match(await line.getAttribute("class"), /big-change/);
    await count.getByRole("button", { name: "Setujui & Terapkan" }).click();
    const ask = page.getByRole("dialog").filter({ hasText: "TERAPKAN OPNAME?" });
    await ask.getByText("1 baris berubah lebih dari separuh stoknya (ditandai kuning): periksa lagi sebelum menerapkan.", { exact: false }).waitFor();
    await ask.getByRole("button", { name: "Kembali" }).click();
    await ask.waitFor({ state: "detached" });
    assert.equal(stok("001234"), mi);

    // Emptied, the line is no longer counted: back to no difference in the database.
    await fisik.fill("");
    await count.getByLabel("Fisik 001235").focus();
    await until(async () => sql(`SELECT selisih FROM opname_item WHERE opname_id = '${op}' AND kode = '001234'`) === "0", "line not counted again");
    assert.equal(sql(`SELECT stok_fisik FROM opname_item WHERE opname_id = '${op}' AND kode = '001234'`), String(mi));
    await until(async () => !/big-change/.test((await line.getAttribute("class")) ?? ""), "the mark gone with the count");
    await count.getByRole("button", { name: "Tutup" }).first().click();
    assert.equal(sql(`SELECT status FROM opname WHERE id = '${op}'`), "BERJALAN");
    assert.equal(stok("001234"), mi);
  });

  test("the stock ledger of a product with more than 500 movements lists the 500 newest, newest first", async () => {
    // 520 movements of one product, one minute apart, the newest first in time order ids.
    sql(
      "INSERT INTO mutasi_stok (waktu, tanggal, kode, delta, saldo, ref_type, ref_id, catatan) " +
        "SELECT DATE_SUB(NOW(), INTERVAL seq MINUTE), DATE(DATE_SUB(NOW(), INTERVAL seq MINUTE)), 'BANYAK', 1, 1000 - seq, 'UJI', CONCAT('U-', seq), 'uji' FROM seq_1_to_520",
    );
    await view("mutasi");
    await page.getByRole("combobox", { name: "Produk" }).fill("BANYAK");
    const codes = page.locator("table.grid tbody tr td:nth-child(2)");
    await until(async () => (await codes.allTextContents()).every((k) => k === "BANYAK") && (await codes.count()) > 0, "only BANYAK listed");
    const refs = await page.locator("table.grid tbody tr td:nth-child(6) .num").allTextContents();
    assert.equal(refs.length, 500);
    assert.deepEqual(refs.slice(0, 3), ["U-1", "U-2", "U-3"]);
    assert.equal(refs[499], "U-500");
  });
});
