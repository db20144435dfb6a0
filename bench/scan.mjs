// Scan to visible line: the cashier screen in Chromium against `kelantra --serve` on the benchmark
// shop. Each of the scans is a keyboard-wedge scanner reading a product's barcode: its digits and
// Enter as key presses 5–10 ms apart, each with the time it was pressed; the time runs from the
// Enter key's event in the page to the first frame after the cart shows that line with its new
// quantity. Baseline, in the same run and the same page: the bare FindExactPriced call of the same
// barcode at the screen's price level over HTTP (fetch to the serving program), the one request a
// scan makes.
//
//   node bench/scan.mjs --port N --db NAME --kelantra PATH [--scans 200] [--out FILE]
//
// The figures are printed as table rows and, with --out, appended to FILE as their own section.
import { appendFileSync, rmSync } from "node:fs";
import { launchBrowser, personPress, scanner, sql, startServer, tempDir } from "../tests/e2e/support.mjs";

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const port = Number(option("port", 0));
const dbName = option("db", "kelbench");
const program = option("kelantra", "");
const scans = Number(option("scans", 200));
const out = option("out", "");
const TARGET_P95_MS = 50;
// A real cart holds a few dozen lines: the cart starts over after this many scans.
const LINES_PER_CART = 20;
if (!port || !program) {
  console.error("usage: node bench/scan.mjs --port N --db NAME --kelantra PATH [--scans 200] [--out FILE]");
  process.exit(2);
}

function quantile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
}
const ms = (v) => (v >= 10 ? `${v.toFixed(0)} ms` : `${v.toFixed(1)} ms`);

const codes = sql(port, dbName, `SELECT barcode FROM produk WHERE aktif = 1 AND barcode <> '' ORDER BY RAND(20261215) LIMIT ${scans}`).map((r) => r[0]);
if (codes.length < scans) throw new Error(`only ${codes.length} products with a barcode`);

const dataDir = tempDir("kel-bench-scan-");
process.env.KEL_BIN = program;
const server = await startServer({
  dataDir,
  env: { KASIR_DB_HOST: "127.0.0.1", KASIR_DB_PORT: String(port), KASIR_DB_USER: "root", KASIR_DB_PASSWORD: "", KASIR_DB_NAME: dbName },
});
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  // The time of each Enter in the scan field, taken before the screen's own handlers see the key
  // (they keep a scan's keys from everything after them).
  await page.addInitScript(() => {
    window.__enterAt = 0;
    window.addEventListener(
      "keydown",
      (e) => {
        if (e.key === "Enter" && e.target?.dataset?.testid === "scan") window.__enterAt = performance.now();
      },
      true,
    );
  });
  await page.goto(server.url);
  await page.goto(`${server.base}/#/kasir`);
  const field = page.getByTestId("scan");
  await field.waitFor();
  await page.locator(".k-levels button").first().waitFor();

  // The page side of the measurement: a wait for the frame in which a line shows a given quantity.
  await page.evaluate(() => {
    window.__lineShown = (kode, qty) =>
      new Promise((resolve) => {
        const shown = () =>
          [...document.querySelectorAll(".k-cart tbody tr:not(.empty-row)")].some(
            (tr) => tr.cells[1]?.textContent === kode && tr.cells[4]?.textContent.trim() === String(qty),
          );
        const done = () => requestAnimationFrame(() => resolve(performance.now() - window.__enterAt));
        if (shown()) return done();
        const obs = new MutationObserver(() => {
          if (!shown()) return;
          obs.disconnect();
          done();
        });
        obs.observe(document.querySelector(".k-cart"), { subtree: true, childList: true, characterData: true });
      });
  });

  const product = async (barcode) => (await server.call("FindExact", [barcode])).result;
  const products = [];
  for (const c of codes) products.push(await product(c));

  const screen = [];
  const bare = [];
  let inCart = new Map();
  for (let i = 0; i < codes.length; i++) {
    if (i % LINES_PER_CART === 0 && inCart.size > 0) {
      await page.keyboard.press("F8");
      await personPress(page, "Enter");
      await page.waitForFunction(() => document.querySelectorAll(".k-cart tbody tr:not(.empty-row)").length === 0);
      inCart = new Map();
    }
    const kode = products[i].kode;
    const qty = (inCart.get(kode) ?? 0) + 1;
    inCart.set(kode, qty);
    await field.focus();
    const shown = page.evaluate(([k, n]) => window.__lineShown(k, n), [kode, qty]);
    await scanner(page, codes[i], { seed: i + 1 });
    screen.push(await shown);

    // The baseline call, from the same page and connection.
    bare.push(
      await page.evaluate(async (code) => {
        const t0 = performance.now();
        const r = await fetch("/api/FindExactPriced", { method: "POST", credentials: "same-origin", body: JSON.stringify([code, "ECERAN"]) });
        await r.json();
        return performance.now() - t0;
      }, codes[i]),
    );
  }

  screen.sort((a, b) => a - b);
  bare.sort((a, b) => a - b);
  const p50 = quantile(screen, 0.5);
  const p95 = quantile(screen, 0.95);
  const f50 = quantile(bare, 0.5);
  const f95 = quantile(bare, 0.95);
  const row = `| Kasir | scan barcode sampai baris tampil (Chromium) | ${ms(p50)} | ${ms(p95)} | ${ms(f50)} | ${ms(f95)} | ${(p50 / f50).toFixed(2)}× | ${screen.length} | p95 <= ${TARGET_P95_MS} ms | ${p95 <= TARGET_P95_MS ? "ya" : "TIDAK"} | floor: FindExactPriced lewat HTTP dari halaman yang sama; keranjang dimulai ulang tiap ${LINES_PER_CART} scan |`;
  const table = [
    "",
    "## Kasir di Chromium (`bench/scan.mjs`)",
    "",
    `Halaman kasir di Chromium headless terhadap \`kelantra --serve\` pada database yang sama; ${screen.length} barcode acak, satu per satu, dari scanner tiruan (tombol berjarak 5–10 ms): dari Enter di kolom scan sampai frame pertama yang menampilkan baris dengan jumlah barunya.`,
    "",
    "| Kelompok | Angka | p50 | p95 | floor p50 | floor p95 | rasio p50 | n | target | tercapai | catatan |",
    "|---|---|---|---|---|---|---|---|---|---|---|",
    row,
    "",
  ].join("\n");
  console.log(table);
  if (out) appendFileSync(out, table);
} finally {
  await browser.close();
  await server.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
