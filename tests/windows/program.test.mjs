// The Windows program (kelantra.exe --serve under Wine) against the run's MariaDB over TCP, driven
// in Chromium: one cash sale by keyboard on the cashier screen, checked in the database; the
// report files it writes, read back with poppler and openpyxl.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { kasir, maybeShot, programPath, recordScreens, scanner } from "../e2e/support.mjs";

describe("kelantra.exe under Wine", () => {
  const s = recordScreens("win");
  const num = (statement) => Number(s.query(statement)[0]?.[0]);
  const stok = (kode) => num(`SELECT stok FROM produk WHERE kode = '${kode}'`);
  const call = async (op, args = []) => {
    const r = await s.server.call(op, args);
    assert.equal(r.error, undefined, `${op}: ${r.error}`);
    return r.result;
  };
  const today = () => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  };

  before(async () => {
    assert.match(programPath(), /\.exe$/);
    await s.start();
  });
  after(() => s.stop());

  test("a cash sale by keyboard on the cashier screen: the sale, its lines, stock and ledger in the database", async () => {
    const page = s.page;
    const before = { a: stok("001234"), b: stok("001235") };
    await kasir.open(page, s.server.base);
    // Codes as a barcode scanner types them.
    await scanner(page, "3*001234");
    await kasir.waitLine(page, "001234", 3);
    for (const code of ["8998866200028", "8998866200028"]) await scanner(page, code);
    await page.waitForFunction(() => {
      const rows = [...document.querySelectorAll(".k-cart tbody tr:not(.empty-row)")].map((tr) => [tr.cells[1]?.textContent, tr.cells[4]?.textContent.trim()]);
      return JSON.stringify(rows) === JSON.stringify([["001234", "3"], ["001235", "2"]]);
    });
    // 3 × 3 500 + 2 × 4 000 = 18 500, PPN 11 % = 2 035.
    assert.equal(await page.getByTestId("amount").getAttribute("aria-label"), "20.535");

    await page.keyboard.press("F4");
    await page.getByText("Pembayaran · TUNAI").waitFor();
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Uang Pas");
    await page.keyboard.press("Space");
    assert.equal(await page.getByTestId("pay-change").textContent(), "Rp 0");
    await page.keyboard.press("F9");
    await kasir.receiptShown(page);
    const no = await page.getByTestId("last-no").textContent();
    assert.match(no, /^TRX-\d{8}-\d{4}$/);
    await maybeShot(page, "windows-struk");
    await page.keyboard.press("Enter");
    await page.getByTestId("receipt").waitFor({ state: "detached" });

    assert.deepEqual(s.query(`SELECT total, bayar, kembali, metode, subtotal, ppn FROM penjualan WHERE id = '${no}'`), [["20535", "20535", "0", "TUNAI", "18500", "2035"]]);
    assert.deepEqual(s.query(`SELECT kode, qty, harga, total FROM penjualan_item WHERE penjualan_id = '${no}' ORDER BY kode`), [
      ["001234", "3", "3500", "10500"],
      ["001235", "2", "4000", "8000"],
    ]);
    assert.equal(stok("001234"), before.a - 3);
    assert.equal(stok("001235"), before.b - 2);
    // One ledger row per product, its balance the stock after the sale.
    assert.deepEqual(s.query(`SELECT kode, delta, saldo FROM mutasi_stok WHERE ref_id = '${no}' ORDER BY kode`), [
      ["001234", "-3", String(before.a - 3)],
      ["001235", "-2", String(before.b - 2)],
    ]);
  });

  test("the PDF and the workbook the Windows program writes open in poppler and openpyxl", async () => {
    const day = today();
    const lp = await call("GetLaporanPenjualan", [day, day]);
    assert.ok(lp.totalOmzet >= 20535, JSON.stringify(lp));
    // The program answers its own (Windows) path; the file is read here through the folder it names.
    const inFolder = (p) => path.join(s.dataDir, "laporan", path.win32.basename(p));
    const pdf = inFolder(await call("ExportLaporanPDF", ["laporan-penjualan", day, day, 0]));
    const xlsx = inFolder(await call("ExportLaporanExcel", ["laporan-penjualan", day, day, 0]));

    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    assert.match(info, /Pages:\s+1/);
    const text = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
    for (const want of ["LAPORAN PENJUALAN", "TOTAL", day, `Rp ${lp.totalOmzet.toLocaleString("id-ID")}`])
      assert.ok(text.includes(want), `${want} missing from the PDF:\n${text}`);

    const cells = JSON.parse(
      execFileSync(
        // Debian's own interpreter, where python3-openpyxl is installed (a python3 earlier on PATH may lack it).
        "/usr/bin/python3",
        ["-c", "import json, sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\nprint(json.dumps([c for row in ws.iter_rows(values_only=True) for c in row if c is not None], default=str))", xlsx],
        { encoding: "utf8" },
      ),
    );
    for (const want of ["LAPORAN PENJUALAN", "TOTAL", lp.totalOmzet]) assert.ok(cells.includes(want), `${want} missing from the workbook: ${JSON.stringify(cells)}`);
    assert.equal(readFileSync(xlsx).subarray(0, 2).toString(), "PK");
  });
});
