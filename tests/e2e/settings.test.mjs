// The settings screens against the real serving program and a real database, in Chromium, checked
// where their data lands: the settings table, config.json, the backup folder and a small sync server.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { readdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { launchBrowser, maybeShot, sharedOrOwnMariaDB, startServer, tempDir, uniqueDbName, writeConfig } from "./support.mjs";

const USER = `kel_e2e_set_${process.pid}`;
const PASSWORD = "rahasia-toko-17";
const TOKEN = "kunci-sinkron-uji";
// The smallest valid PNG (1×1, transparent).
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==", "base64");

function sql(port, statement, database = "") {
  const args = ["--no-defaults", "--protocol=tcp", "-h127.0.0.1", `-P${port}`, "-uroot", "-N", "-B", "-e", statement];
  if (database) args.push(database);
  return execFileSync("mariadb", args, { encoding: "utf8" }).trimEnd();
}

// A sync server that answers the ping and takes sales batches when the key matches; while `held`
// is set it turns batches away as a server under maintenance would.
function startSyncServer() {
  const batches = [];
  const state = { held: false };
  const srv = createServer((req, res) => {
    let body = "";
    req.on("data", (b) => (body += b));
    req.on("end", () => {
      const send = (code, obj) => {
        res.writeHead(code, { "Content-Type": "application/json" });
        res.end(JSON.stringify(obj));
      };
      if (req.headers["x-api-key"] !== TOKEN) return send(401, { ok: false, pesan: "API key salah" });
      if (req.url === "/api/v1/ping") return send(200, { ok: true, waktu: "2026-12-16 12:00:00" });
      if (req.url === "/api/v1/sync/transaksi" && req.method === "POST") {
        if (state.held) return send(503, { ok: false, pesan: "sedang perawatan" });
        const payload = JSON.parse(body);
        batches.push(payload);
        return send(200, { ok: true, diterima: (payload.transaksi ?? []).length, stok: (payload.stok ?? []).length });
      }
      send(404, { ok: false, pesan: "tidak ada" });
    });
  });
  return new Promise((resolve) =>
    srv.listen(0, "127.0.0.1", () =>
      resolve({ url: `http://127.0.0.1:${srv.address().port}`, batches, state, stop: () => new Promise((r) => srv.close(r)) }),
    ),
  );
}

describe("settings screens", () => {
  let db, dbName, server, browser, page, dataDir, sync;
  const setting = (k) => sql(db.port, `SELECT v FROM settings WHERE k = '${k}'`, dbName);
  const banner = () => page.locator("main .banner").first();
  const open = async (key) => {
    await page.goto(`${server.base}/#/${key}`);
    await page.reload();
    await page.locator(`main .view[data-view="${key}"] .settings-title`).waitFor();
  };
  const expectBanner = async (text, ok = true) => {
    // The whole text: a banner still showing a longer message that starts alike is not the one.
    const escaped = text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    const whole = new RegExp("^\\s*" + escaped + "\\s*$");
    const b = page.locator(`main .banner.${ok ? "ok" : "fail"}`, { hasText: whole });
    await b.first().waitFor({ timeout: 30000 });
    assert.equal((await b.first().textContent()).trim(), text);
  };

  before(async () => {
    db = sharedOrOwnMariaDB();
    dbName = uniqueDbName("settings");
    sql(db.port, `CREATE DATABASE ${dbName}`);
    sql(db.port, `CREATE USER IF NOT EXISTS '${USER}'@'127.0.0.1' IDENTIFIED BY '${PASSWORD}'`);
    sql(db.port, `GRANT ALL ON ${dbName}.* TO '${USER}'@'127.0.0.1'`);
    dataDir = tempDir("kel-e2e-settings-");
    writeConfig(dataDir, { host: "127.0.0.1", port: db.port, user: USER, password: PASSWORD, database: dbName });
    sync = await startSyncServer();
    server = await startServer({ dataDir });
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    await page.goto(server.url);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    await sync?.stop();
    if (db) {
      sql(db.port, `DROP DATABASE IF EXISTS ${dbName}`);
      sql(db.port, `DROP USER IF EXISTS '${USER}'@'127.0.0.1'`);
      db.stop();
    }
    rmSync(dataDir, { recursive: true, force: true });
  });

  test("shop: a fresh shop shows the defaults; texts and a rate of 0 land in the settings table", async () => {
    await open("toko");
    const field = (k) => page.locator(`input[name="${k}"]`);
    await field("nama_toko").waitFor();
    assert.equal(await field("nama_toko").inputValue(), "KELANTRA");
    assert.equal(await field("ppn_rate").inputValue(), "0.11");
    await maybeShot(page, "toko");

    // Out of range: refused by the page, nothing stored.
    const stored = ["nama_toko", "ppn_rate"].map(setting);
    await field("nama_toko").fill("TIDAK TERSIMPAN");
    await field("ppn_rate").fill("1,5");
    await page.getByRole("button", { name: "Simpan" }).click();
    await expectBanner("Tarif PPN harus antara 0 dan 1 (contoh 0.11), bukan 1,5.", false);
    assert.deepEqual(["nama_toko", "ppn_rate"].map(setting), stored);

    // Not a number: stored with the default rate, and the message says so.
    await field("ppn_rate").fill("sebelas");
    await page.getByRole("button", { name: "Simpan" }).click();
    await expectBanner('Pengaturan toko disimpan. Tarif PPN "sebelas" bukan angka, jadi dipakai 0.11.');
    assert.equal(setting("ppn_rate"), "0.11");

    await field("nama_toko").fill("TOKO MAJU JAYA");
    await field("alamat").fill("Jl. Pasar Baru 3, Medan");
    await field("telepon").fill("061-555123");
    await field("npwp").fill("02.345.678.9-101.000");
    await field("ppn_rate").fill("0");
    await page.getByRole("button", { name: "Simpan" }).click();
    await expectBanner("Pengaturan toko disimpan.");
    assert.deepEqual(
      ["nama_toko", "alamat", "telepon", "npwp", "ppn_rate"].map(setting),
      ["TOKO MAJU JAYA", "Jl. Pasar Baru 3, Medan", "061-555123", "02.345.678.9-101.000", "0"],
    );

    // After a reload the page's session (what the cashier charges by) carries the new rate.
    await open("toko");
    await field("nama_toko").waitFor();
    assert.equal(await field("ppn_rate").inputValue(), "0");
    assert.equal(await page.locator(".sb-brand .name").textContent(), "TOKO MAJU JAYA");
    assert.equal((await server.call("GetSession")).result.ppnRate, 0);

    // A decimal comma is read as a decimal point.
    await field("ppn_rate").fill("0,1");
    await page.getByRole("button", { name: "Simpan" }).click();
    await expectBanner("Pengaturan toko disimpan.");
    assert.equal(setting("ppn_rate"), "0.1");
  });

  test("shop: a logo chosen in the browser is stored and shown, a too large one refused, then removed", async () => {
    await open("toko");
    await page.getByTestId("logo-empty").waitFor();
    await page.getByTestId("logo-file").setInputFiles({ name: "logo.png", mimeType: "image/png", buffer: PNG });
    await expectBanner("Logo toko dipasang.");
    const stored = `data:image/png;base64,${PNG.toString("base64")}`;
    assert.equal(setting("logo_toko"), stored);
    assert.equal(await page.getByTestId("logo-preview").getAttribute("src"), stored);
    await maybeShot(page, "toko-logo");

    await page.getByTestId("logo-file").setInputFiles({ name: "besar.jpg", mimeType: "image/jpeg", buffer: Buffer.alloc(524289, 7) });
    await expectBanner("file terlalu besar (maks 512 KB)", false);
    assert.equal(setting("logo_toko"), stored);

    await page.getByRole("button", { name: "Hapus" }).click();
    await expectBanner("Logo toko dihapus.");
    await page.getByTestId("logo-empty").waitFor();
    assert.equal(setting("logo_toko"), "");
    assert.equal(await page.getByRole("button", { name: "Hapus" }).count(), 0);
  });

  test("printer: 58mm without auto-cut lands in the settings table and comes back on reopening", async () => {
    await open("printer");
    const name = page.locator('input[name="printer"]');
    await name.waitFor();
    assert.equal(await name.inputValue(), "EPSON TM-T82");
    assert.equal(await page.locator('select[name="printer_lebar"]').inputValue(), "80");
    assert.equal(await page.locator('input[name="printer_autocut"]').isChecked(), true);

    await name.fill("XPRINTER XP-58");
    await page.locator('select[name="printer_lebar"]').selectOption("58");
    await page.locator('input[name="printer_autocut"]').uncheck();
    await page.getByRole("button", { name: "Simpan" }).click();
    await expectBanner("Pengaturan printer disimpan.");
    assert.deepEqual(["printer", "printer_lebar", "printer_autocut"].map(setting), ["XPRINTER XP-58", "58", "0"]);

    await open("printer");
    await name.waitFor();
    assert.equal(await name.inputValue(), "XPRINTER XP-58");
    assert.equal(await page.locator('select[name="printer_lebar"]').inputValue(), "58");
    assert.equal(await page.locator('input[name="printer_autocut"]').isChecked(), false);
  });

  test("connection: an empty password keeps the stored one, a wrong one is refused with the server's text", async () => {
    await open("koneksi");
    const status = page.getByTestId("conn-status");
    await status.getByText("aktif").waitFor();
    assert.equal(await page.locator('input[name="port"]').inputValue(), String(db.port));
    assert.equal(await page.locator('input[name="password"]').inputValue(), "");
    const statusText = await status.textContent();
    assert.ok(!statusText.includes(PASSWORD), "the status panel never shows the password");
    assert.match(statusText, new RegExp(`127\\.0\\.0\\.1:${db.port}`));
    assert.match(statusText, new RegExp(path.join(dataDir, "config.json").replace(/[.*+?^${}()|[\]\\]/g, "\\$&")));
    await maybeShot(page, "koneksi");

    await page.getByRole("button", { name: "Simpan" }).click();
    await expectBanner("Konfigurasi disimpan dan koneksi baru sudah aktif.");
    const cfg = JSON.parse(readFileSync(path.join(dataDir, "config.json"), "utf8"));
    assert.equal(cfg.db.password, PASSWORD);
    assert.equal(cfg.db.user, USER);
    assert.equal(cfg.db.port, db.port);

    await page.locator('input[name="password"]').fill("salah-sandi");
    await page.getByRole("button", { name: "Uji Koneksi" }).click();
    const refused = page.locator("main .banner.fail");
    await refused.waitFor({ timeout: 30000 });
    assert.match(await refused.textContent(), new RegExp(`akses ke server database ditolak untuk pengguna "${USER}"`));
    assert.equal(JSON.parse(readFileSync(path.join(dataDir, "config.json"), "utf8")).db.password, PASSWORD);

    await page.locator('input[name="password"]').fill("");
    await page.getByRole("button", { name: "Uji Koneksi" }).click();
    await page.locator("main .banner.ok", { hasText: "Koneksi berhasil ke MySQL " }).waitFor({ timeout: 30000 });
  });

  test("backup: made, a change made, restored after one confirmation: the change is gone, the safety backup listed", async () => {
    await open("backup");
    const history = page.getByTestId("backup-history");
    await history.getByText("RIWAYAT BACKUP (0)").waitFor();
    await page.getByRole("button", { name: "Backup Sekarang" }).click();
    await page.locator("main .banner.ok", { hasText: "Backup dibuat: " }).waitFor({ timeout: 60000 });
    await history.getByText("RIWAYAT BACKUP (1)").waitFor();
    const folder = path.join(dataDir, "backup");
    const first = readdirSync(folder).filter((f) => f.endsWith(".sql"));
    assert.equal(first.length, 1);

    const before = setting("nama_toko");
    assert.deepEqual(await server.call("SetSetting", ["nama_toko", "SESUDAH BACKUP"]), { result: null });

    // Escape cancels: nothing restored, nothing new in the folder.
    await history.getByRole("button", { name: "Restore" }).click();
    const dialog = page.locator(".modal");
    await dialog.waitFor();
    assert.match(await dialog.textContent(), new RegExp(`isi ${first[0].replace(/\./g, "\\.")} \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\)`));
    await maybeShot(page, "backup-confirm");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(setting("nama_toko"), "SESUDAH BACKUP");

    // Confirmed twice in a row: one restore, one safety backup.
    await history.getByRole("button", { name: "Restore" }).click();
    await dialog.waitFor();
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    await page.locator("main .banner.ok", { hasText: `Database dipulihkan dari ${first[0]}.` }).waitFor({ timeout: 120000 });
    assert.equal(setting("nama_toko"), before);
    const after = readdirSync(folder).filter((f) => f.endsWith(".sql"));
    assert.equal(after.length, 2, after.join(", "));
    await history.getByText("RIWAYAT BACKUP (2)").waitFor();
    assert.equal(await history.locator(".backup-row").count(), 2);
    // The safety backup is named as such; the owner's own is not.
    const safety = after.find((f) => f !== first[0]);
    assert.match(safety, /-pengaman\.sql$/);
    const kinds = await history.locator(".backup-row").evaluateAll((rows) => rows.map((r) => [r.dataset.name, r.querySelector(".backup-kind")?.textContent ?? ""]));
    assert.deepEqual(kinds.sort(), [
      [first[0], ""],
      [safety, " · backup pengaman, dibuat otomatis sebelum restore"],
    ].sort());
  });

  test("sync: default address offered, test and save against the server, a sale sent by Sinkronkan Sekarang", async () => {
    await open("server");
    const address = page.locator('input[name="serverUrl"]');
    const bawaan = (await server.call("GetStatusSinkron")).result.serverBawaan;
    assert.ok(bawaan);
    await page.waitForFunction((v) => document.querySelector('input[name="serverUrl"]')?.value === v, bawaan);
    const syncButton = page.getByRole("button", { name: "Sinkronkan Sekarang" });
    assert.equal(await syncButton.isDisabled(), true);
    assert.equal(await page.getByTestId("stat-server").textContent(), "ServerBelum");
    await maybeShot(page, "server");

    await address.fill(`  ${sync.url}  `);
    await page.locator('input[name="token"]').fill(TOKEN);
    await page.getByRole("button", { name: "Tes Koneksi" }).click();
    await expectBanner("Server hidup (2026-12-16 12:00:00)");
    assert.equal(await syncButton.isDisabled(), true, "not before the address is saved");

    await page.getByRole("button", { name: "Simpan" }).click();
    await expectBanner("Server sinkron disimpan.");
    assert.equal(setting("sync_server_url"), sync.url);
    await page.getByTestId("stat-server").getByText("Aktif").waitFor();
    assert.equal(await syncButton.isDisabled(), false);

    // A sale made through the back end waits in the queue until it is sent. The program's own
    // periodic pass may come first on a slow machine: the server turns it away until the button.
    sync.state.held = true;
    const item = { kode: "001234", nama: "Mi Goreng Instan Rasa Original", harga: 3500, qty: 2, satuan: "Pcs", disc: 0, total: 7000 };
    const sale = {
      id: "", no: "", waktu: "", tanggal: "", kasir: "Sari", shift: "Pagi", pelangganNama: "Umum", pelangganDiskon: 0, poinMasuk: 0,
      poinKeluar: 0, items: [item], subtotal: 7000, diskon: 0, ppn: 0, totalAkhir: 7000, metode: "TUNAI", bayar: 10000, kembali: 0,
      caraBayar: "TUNAI", jatuhTempo: "",
    };
    await server.call("SetPPNRate", [0]); // the sale is priced without PPN
    const paid = await server.call("PayAndPrint", [sale]);
    assert.ok(paid.result, JSON.stringify(paid));
    await open("server");
    await page.getByTestId("stat-menunggu").getByText("1").waitFor();
    assert.match(await page.getByTestId("stat-menunggu").getAttribute("class"), /amber/);

    sync.state.held = false;
    await syncButton.click();
    await page.locator("main .banner.ok").waitFor({ timeout: 30000 });
    await page.getByTestId("stat-terkirim").getByText("1").waitFor();
    assert.equal(await page.getByTestId("stat-menunggu").textContent(), "Menunggu0");
    assert.match(await page.getByTestId("last-sent").textContent(), /^Terakhir terkirim: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    const sent = sync.batches.flatMap((b) => b.transaksi ?? []);
    assert.deepEqual(
      sent.map((t) => [t.no, t.total]),
      [[paid.result.no, 7000]],
    );
    await maybeShot(page, "server-sent");
  });
});
