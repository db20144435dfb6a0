// Home dashboard and report screens against the real serving program on a private MariaDB, with a
// few days of sales made through the back end: figures on screen against the operations' answers
// and the database, the charts, the print preview, the PDF and spreadsheet downloads, and the red
// box once the database is gone.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, rmSync } from "node:fs";
import path from "node:path";
import { inflateRawSync } from "node:zlib";
import { launchBrowser, maybeShot, startMariaDB, startServer, tempDir, uniqueDbName } from "./support.mjs";

const SHOP = "TOKO LAPORAN JAYA";
const rp = (v) => "Rp " + Math.round(v).toLocaleString("id-ID");
const num = (v) => Math.round(v).toLocaleString("id-ID");
const pad2 = (n) => String(n).padStart(2, "0");
// A local date `back` days before today as YYYY-MM-DD.
function dayBefore(back) {
  const d = new Date();
  d.setDate(d.getDate() - back);
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}
// YYYY-MM-DD as the date fields show and take it: DD/MM/YYYY.
const dmy = (iso) => iso.split("-").reverse().join("/");

// The text entries of an XLSX workbook: its shared strings and the numbers of its sheet.
function xlsxTexts(file) {
  const buf = readFileSync(file);
  const eocd = buf.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = buf.readUInt16LE(eocd + 10);
  let p = buf.readUInt32LE(eocd + 16);
  const parts = {};
  for (let i = 0; i < count; i++) {
    const method = buf.readUInt16LE(p + 10);
    const size = buf.readUInt32LE(p + 20);
    const nameLen = buf.readUInt16LE(p + 28);
    const extraLen = buf.readUInt16LE(p + 30);
    const commentLen = buf.readUInt16LE(p + 32);
    const local = buf.readUInt32LE(p + 42);
    const name = buf.toString("utf8", p + 46, p + 46 + nameLen);
    const start = local + 30 + buf.readUInt16LE(local + 26) + buf.readUInt16LE(local + 28);
    const raw = buf.subarray(start, start + size);
    parts[name] = (method === 8 ? inflateRawSync(raw) : raw).toString("utf8");
    p += 46 + nameLen + extraLen + commentLen;
  }
  const strings = [...(parts["xl/sharedStrings.xml"] ?? "").matchAll(/<t[^>]*>([^<]*)<\/t>/g)].map((m) => m[1]);
  const numbers = [...(parts["xl/worksheets/sheet1.xml"] ?? "").matchAll(/<c [^>]*?(?<!t="s")><v>([^<]*)<\/v>/g)].map((m) => Number(m[1]));
  return { strings, numbers };
}

describe("home and report screens", () => {
  let db, dbDir, server, browser, page, dataDir, dbName;
  const sql = (q) =>
    execFileSync("mariadb", ["--no-defaults", "--protocol=tcp", "-h127.0.0.1", `-P${db.port}`, "-uroot", "-N", "-B", dbName, "-e", q], {
      encoding: "utf8",
    }).trim();
  const call = async (op, args = []) => {
    const r = await server.call(op, args);
    assert.equal(r.error, undefined, `${op}: ${r.error}`);
    return r.result;
  };

  // One cash sale through the checkout (paid with `tendered`, else the exact amount), then moved
  // `back` days into the past.
  async function sale(back, lines, pelangganId, tendered) {
    const items = lines.map(([p, qty]) => ({ kode: p.kode, nama: p.nama, harga: p.hargaJual, qty, satuan: "pcs", disc: 0, total: p.hargaJual * qty }));
    const total = items.reduce((a, i) => a + i.total, 0);
    const t = await call("PayAndPrint", [
      {
        kasir: "Sari", shift: "Pagi", items, subtotal: total, diskon: 0, ppn: 0, totalAkhir: total, poinMasuk: Math.floor(total / 10000),
        metode: "TUNAI", bayar: tendered ?? total, caraBayar: "TUNAI", ...(pelangganId ? { pelangganId } : {}),
      },
    ]);
    if (back > 0)
      sql(`UPDATE penjualan SET tanggal = DATE_SUB(tanggal, INTERVAL ${back} DAY), waktu = DATE_SUB(waktu, INTERVAL ${back} DAY) WHERE no = '${t.no}'`);
    return t;
  }

  const kopi = { kode: "KOPI-01", nama: "Kopi Susu Gula Aren", hargaBeli: 9000, hargaJual: 15000, stok: 200, stokMin: 5 };
  const roti = { kode: "ROTI-01", nama: "Roti Tawar Gandum", hargaBeli: 8000, hargaJual: 12500, stok: 80, stokMin: 5 };
  const gula = { kode: "GULA-01", nama: "Gula Pasir 1kg", hargaBeli: 14000, hargaJual: 16000, stok: 2, stokMin: 10 };

  before(async () => {
    dbDir = tempDir("kel-e2e-rep-db-");
    db = startMariaDB(dbDir);
    dataDir = tempDir("kel-e2e-rep-data-");
    dbName = uniqueDbName("laporan");
    const serve = () =>
      startServer({
        dataDir,
        env: { KASIR_DB_HOST: "127.0.0.1", KASIR_DB_PORT: String(db.port), KASIR_DB_USER: "root", KASIR_DB_PASSWORD: "", KASIR_DB_NAME: dbName },
      });
    server = await serve();
    await call("SetSetting", ["nama_toko", SHOP]);
    await call("SetPPNRate", [0]); // the sales below are priced without PPN
    for (const p of [kopi, roti, gula]) await call("SaveProduct", [{ ...p, barcode: "", kategori: "", satuan: "pcs", aktif: 1 }]);
    await call("SaveWilayah", [{ kode: "JABAR", nama: "Jawa Barat", level: 1, parentId: 0 }]);
    const jabar = (await call("ListWilayah")).find((w) => w.kode === "JABAR");
    await call("SaveWilayah", [{ kode: "BDG", nama: "Kota Bandung", level: 2, parentId: jabar.id }]);
    await call("SavePelanggan", [{ kode: "PLG-1", nama: "Bu Ani", wilayahKode: "BDG", aktif: 1 }]);
    await call("SavePelanggan", [{ kode: "PLG-2", nama: "Pak Budi", wilayahKode: "", aktif: 1 }]);
    const plg = await call("ListPelanggan");
    const ani = plg.find((c) => c.kode === "PLG-1").id;
    const budi = plg.find((c) => c.kode === "PLG-2").id;
    await sale(3, [[kopi, 4]]);
    await sale(1, [[roti, 2], [kopi, 1]], budi);
    await sale(0, [[kopi, 2]], ani);
    await sale(0, [[roti, 1]], undefined, 20000); // 7.500 change
    // The sales were moved into the past around the program: started again, it finds its sales
    // summaries out of date and builds them anew from the sales, as after a restore.
    sql("DELETE FROM ringkasan_status WHERE nama = 'rekap'");
    await server.stop();
    server = await serve();
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1366, height: 768 }, acceptDownloads: true });
    await page.goto(server.url);
    await page.locator(".home").waitFor();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    try {
      db?.stop();
    } catch {}
    rmSync(dbDir, { recursive: true, force: true });
    rmSync(dataDir, { recursive: true, force: true });
  });

  test("home cards equal the dashboard answer and the database; seven bars, today's amber", async () => {
    await page.goto(`${server.base}/#/menu`);
    await page.locator('.home-card[data-card="omzet"] .home-card-value').filter({ hasNotText: "—" }).waitFor();
    const d = await call("GetDashboard", [""]);
    const today = sql(
      `SELECT COUNT(*), COALESCE(SUM(total),0), COALESCE(SUM(bayar),0), COALESCE(SUM(kembali),0) FROM penjualan WHERE tanggal = CURDATE() AND status = 'SELESAI'`,
    ).split("\t").map(Number);
    assert.deepEqual([d.trxHariIni, d.omzetHariIni, d.masukHariIni, d.kembaliHariIni], today);
    assert.ok(d.kembaliHariIni > 0, "a sale of the fixture gave change back");
    const week = Number(sql(`SELECT SUM(total) FROM penjualan WHERE tanggal >= CURDATE() - INTERVAL 6 DAY`));
    assert.equal(d.omzet7Hari, week);
    const cards = await page.locator(".home-card").evaluateAll((els) =>
      els.map((e) => [e.querySelector(".home-card-value").textContent, e.querySelector(".home-card-caption").textContent]),
    );
    assert.deepEqual(cards, [
      [rp(d.omzetHariIni), `${d.trxHariIni} transaksi selesai`],
      // What the drawer kept: tendered less the change given back.
      [rp(d.rataTrx), `Uang masuk ${rp(d.masukHariIni - d.kembaliHariIni)}`],
      [rp(d.omzet7Hari), `Rata ${rp(d.omzet7Hari / 7)} / hari`],
      [`${d.stokMenipis} produk`, `${d.totalProduk} produk aktif · ${d.holdAktif} hold`],
    ]);
    assert.equal(d.stokMenipis, 1);
    assert.match(await page.locator(".home-card").nth(3).getAttribute("class"), /\bred\b/);

    const bars = page.locator(".week-bar");
    assert.equal(await bars.count(), 7);
    const colours = await bars.evaluateAll((els) => els.map((e) => getComputedStyle(e).backgroundColor));
    assert.equal(colours[6], "rgb(255, 176, 32)");
    assert.ok(colours.slice(0, 6).every((c) => c !== colours[6]), colours.join());
    const tips = await page.locator(".week-col").evaluateAll((els) => els.map((e) => e.getAttribute("title")));
    assert.equal(tips[6], `${dayBefore(0)} · ${rp(d.grafik[6].omzet)} · ${d.grafik[6].trx} trx`);
    assert.equal(tips[3], `${dayBefore(3)} · ${rp(d.grafik[3].omzet)} · 1 trx`);

    assert.equal(await page.locator(".top-list li").count(), d.topProduk.length);
    assert.equal(await page.locator(".top-list li .top-bar div").first().evaluate((e) => e.style.width), "100%");
    assert.equal(await page.locator(".low-list li").first().textContent(), `${gula.nama}2 / 10`);
    const recent = await page.locator(".home-grid table.grid tbody tr").count();
    assert.equal(recent, 4);
    assert.equal(await page.locator(".home-foot span").first().textContent(), `Mode browser · ${SHOP}`);
    await maybeShot(page, "home");
  });

  test("sales report: one bar per day, preview with its page count, PDF and Excel downloads", async () => {
    await page.goto(`${server.base}/#/laporan-penjualan`);
    const preview = page.getByRole("button", { name: "Preview & Unduh" });
    const dari = dayBefore(6);
    const sampai = dayBefore(0);
    // The whole history loads on opening; an unfinished date is then no period: neither the report
    // nor its preview takes it.
    await page.waitForFunction(() => [...document.querySelectorAll("button")].some((b) => b.textContent.includes("Preview") && !b.disabled));
    await page.getByLabel("Dari").fill(dmy(dari));
    await page.getByLabel("Sampai").fill("01/0");
    await page.waitForFunction(() => document.querySelector('[data-testid="muat"]').disabled);
    assert.ok(await preview.isDisabled());
    await page.getByLabel("Sampai").fill(dmy(sampai));
    const lp = await call("GetLaporanPenjualan", [dari, sampai]);
    assert.equal(lp.harian.length, 3);
    await page.locator(".daily-chart rect.bar").nth(2).waitFor();
    assert.deepEqual(
      await page.locator(".daily-chart rect.bar").evaluateAll((els) => els.map((e) => e.dataset.tanggal)),
      lp.harian.map((h) => h.tanggal.slice(0, 10)),
    );
    assert.equal(await page.locator(".report-card .value").nth(1).textContent(), rp(lp.totalOmzet));
    assert.ok(await preview.isEnabled());

    await preview.click();
    const doc = await call("PreviewLaporan", ["laporan-penjualan", dari, sampai, 0]);
    const dialog = page.getByRole("dialog");
    await dialog.locator(".a4").first().waitFor();
    assert.equal(await dialog.locator(".a4").count(), doc.totalHalaman);
    assert.equal(await dialog.locator(".preview-count").textContent(), `${doc.totalHalaman} halaman`);
    assert.equal(await dialog.locator(".subtitle").textContent(), `LAPORAN PENJUALAN · ${dari} s.d. ${sampai}`);
    // The first piece on the first sheet is "Omzet per Hari": its rows start with the days.
    const days = await dialog.locator(".a4").first().locator("table").first().locator("tbody tr").evaluateAll((rows) => rows.map((r) => r.children[0].textContent));
    assert.deepEqual(days.slice(0, 3), [dayBefore(3), dayBefore(1), dayBefore(0)]);
    await maybeShot(page, "preview");

    const totals = rp(lp.totalOmzet);
    for (const [label, ext] of [
      ["Unduh PDF", ".pdf"],
      ["Unduh Excel", ".xlsx"],
    ]) {
      const [download] = await Promise.all([page.waitForEvent("download"), dialog.getByRole("button", { name: label }).click()]);
      const name = download.suggestedFilename();
      assert.match(name, new RegExp(`^Laporan-Penjualan_\\d{8}-\\d{6}\\${ext}$`));
      const file = await download.path();
      assert.deepEqual(readFileSync(file), readFileSync(path.join(dataDir, "laporan", name)));
      await dialog.locator(".banner.ok").filter({ hasText: name }).waitFor();
      assert.equal(await dialog.locator(".banner").textContent(), `${label.slice(6)} dibuat: ${name}`);
      if (ext === ".pdf") {
        const text = execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" });
        for (const want of ["LAPORAN PENJUALAN", SHOP, totals, "TOTAL", dayBefore(3), dayBefore(1)]) assert.ok(text.includes(want), `${want} missing:\n${text}`);
        assert.ok(!text.includes("T00:00"), `a day printed as a date-time:\n${text}`);
      } else {
        const { strings, numbers } = xlsxTexts(file);
        for (const want of ["LAPORAN PENJUALAN", "TOTAL", dayBefore(3), dayBefore(1), dayBefore(0)]) assert.ok(strings.includes(want), `${want} missing: ${strings}`);
        assert.ok(numbers.includes(lp.totalOmzet), `${lp.totalOmzet} missing: ${numbers}`);
      }
    }
    assert.deepEqual(readdirSync(path.join(dataDir, "laporan")).length, 2);
    await page.keyboard.press("Escape");
    assert.equal(await dialog.count(), 0);
  });

  test("regional analysis shows the row of customers without a region and its note", async () => {
    await page.goto(`${server.base}/#/analisa-wilayah`);
    const a = await call("GetAnalisaWilayah", [2, "", ""]);
    await page.locator("table.grid tr.total-row").waitFor();
    const rows = await page.locator("table.grid tbody tr").evaluateAll((els) => els.map((e) => [...e.children].map((c) => c.textContent)));
    assert.deepEqual(rows, [
      ["1", "Kota Bandung", "Jawa Barat", "1", "1", rp(a.baris[0].omzet), rp(a.baris[0].margin), a.baris[0].marginPct.toFixed(1).replace(".", ",") + "%"],
      ["—", "Tidak Ditentukan pelanggan belum punya wilayah", "—", "1", "1", rp(a.tanpaWilayah.omzet), rp(a.tanpaWilayah.margin), a.tanpaWilayah.marginPct.toFixed(1).replace(".", ",") + "%"],
      ["", "TOTAL", "", "2", "", rp(a.totalOmzet), rp(a.totalMargin), a.marginPct.toFixed(1).replace(".", ",") + "%"],
    ]);
    assert.equal(
      await page.locator(".report-note").textContent(),
      `Ada 1 pelanggan tanpa wilayah dengan omzet ${rp(a.tanpaWilayah.omzet)}. Lengkapi di Master Data › Pelanggan supaya masuk hitungan per wilayah.`,
    );
    assert.equal(await page.locator(".share-chart .bar").count(), 2);
    assert.ok(await page.getByRole("button", { name: "Preview & Unduh" }).isEnabled());
    await maybeShot(page, "wilayah");
  });

  test("purchase report opens on the month so far", async () => {
    await page.goto(`${server.base}/#/laporan-pembelian`);
    const now = new Date();
    // Shown as the shop writes dates, day first.
    assert.equal(await page.getByLabel("Dari").inputValue(), `01/${pad2(now.getMonth() + 1)}/${now.getFullYear()}`);
    assert.equal(await page.getByLabel("Sampai").inputValue(), dmy(dayBefore(0)));

    // A date that does not exist is named in place, and the report waits for a real one instead
    // of loading the period with that end left open.
    const muatReady = () => page.waitForFunction(() => !document.querySelector('[data-testid="muat"]').disabled);
    await muatReady();
    await page.getByLabel("Sampai").fill("31/02/2025");
    await page.getByText("Tanggal 31/02/2025 tidak ada").waitFor();
    assert.equal(await page.getByTestId("muat").isDisabled(), true);
    await page.getByLabel("Sampai").fill(dmy(dayBefore(0)));
    await muatReady();
  });

  test("with the database gone a load shows the red box; a screen that never loaded keeps Preview disabled", async () => {
    await page.goto(`${server.base}/#/laba-rugi`);
    const preview = page.getByRole("button", { name: "Preview & Unduh" });
    await page.locator(".report-card").first().waitFor();
    assert.ok(await preview.isEnabled());
    db.stop();
    await page.getByTestId("muat").click();
    const box = page.locator(".red-box");
    await box.waitFor();
    assert.notEqual((await box.textContent()).trim(), "");
    assert.equal(await page.locator(".report-card").count(), 0);
    assert.ok(await preview.isEnabled(), "a later failure keeps Preview enabled");

    await page.goto(`${server.base}/#/terlaris`);
    await page.locator(".red-box").waitFor();
    assert.ok(await page.getByRole("button", { name: "Preview & Unduh" }).isDisabled());

    await page.goto(`${server.base}/#/menu`);
    await page.locator(".home .red-box").waitFor();
    assert.match(await page.locator(".home .red-box").textContent(), /^Gagal membaca data dari database\./);
  });
});
