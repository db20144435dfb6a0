// Regions, customers and users kept through their screens, against the real serving program and
// a real database, in Chromium; every change is read back from the database.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { maybeShot, recordScreens } from "./support.mjs";

describe("regions, customers and users", () => {
  const s = recordScreens("people");
  const { query, dialog, row, field, open, expectBanner } = s;
  let page;
  before(async () => {
    await s.start();
    ({ page } = s);
  });
  after(() => s.stop());

  test("a region tree of three levels; changing the level resets the parent", async () => {
    await open("wilayah", "ListWilayah");
    await page.getByText("Belum ada wilayah. Tambahkan Tingkat 1 dulu, lalu Tingkat 2, lalu Tingkat 3.").waitFor();

    // "Semua level" gives a level-2 form; there is no level 1 to hang it under yet.
    assert.equal(await page.getByLabel("Level", { exact: true }).inputValue(), "0");
    await page.getByRole("button", { name: "Wilayah Baru" }).click();
    assert.equal(await dialog().locator(".modal-head .title").textContent(), "Tambah Wilayah");
    assert.equal(await field("Level").inputValue(), "2");
    await dialog().getByText("Belum ada Wilayah Tingkat 1. Tambah dulu di tingkat atas.").waitFor();

    await field("Level").selectOption("1");
    assert.equal(await dialog().getByText("Induk (", { exact: false }).count(), 0, "level 1 has no parent field");
    assert.equal(await field("Nama *").getAttribute("placeholder"), "mis. Jawa Barat, atau Desa Sukamaju");
    const save = dialog().getByRole("button", { name: "Simpan Wilayah" });
    assert.equal(await save.isDisabled(), true);
    await field("Nama *").fill("   ");
    assert.equal(await save.isDisabled(), true, "a blank name is not a name");
    await field("Nama *").fill("Jawa Barat");
    await save.click();
    await expectBanner("Tersimpan: Jawa Barat");
    assert.equal(await dialog().count(), 0);

    await page.getByRole("button", { name: "Wilayah Baru" }).click();
    await field("Induk (Wilayah Tingkat 1)").selectOption({ label: "Jawa Barat" });
    await field("Nama *").fill("Kota Bekasi");
    await dialog().getByRole("button", { name: "Simpan Wilayah" }).click();
    await expectBanner("Tersimpan: Kota Bekasi");

    await page.getByRole("button", { name: "Wilayah Baru" }).click();
    await field("Level").selectOption("3");
    const optionsOf = (label) => field(label).locator("option").allTextContents();
    assert.deepEqual(await optionsOf("Induk (Wilayah Tingkat 2)"), ["-- pilih induk --", "Kota Bekasi"]);
    await field("Induk (Wilayah Tingkat 2)").selectOption({ label: "Kota Bekasi" });
    await field("Level").selectOption("2");
    assert.equal(await field("Induk (Wilayah Tingkat 1)").inputValue(), "0", "the parent is reset");
    assert.deepEqual(await optionsOf("Induk (Wilayah Tingkat 1)"), ["-- pilih induk --", "Jawa Barat"]);
    await field("Level").selectOption("3");
    assert.equal(await field("Induk (Wilayah Tingkat 2)").inputValue(), "0");
    await field("Induk (Wilayah Tingkat 2)").selectOption({ label: "Kota Bekasi" });
    await field("Nama *").fill("Bintaro");
    // Typing the code keeps the form a new-record form.
    await field("Kode (biarkan kosong untuk dibuat otomatis)").fill("WIL-BTR");
    assert.equal(await dialog().locator(".modal-head .title").textContent(), "Tambah Wilayah");
    assert.equal(await field("Kode (biarkan kosong untuk dibuat otomatis)").isEditable(), true);
    await dialog().getByRole("button", { name: "Simpan Wilayah" }).click();
    await expectBanner("Tersimpan: Bintaro");

    assert.deepEqual(
      query("SELECT w.kode, w.nama, w.level, COALESCE(p.kode, '-') FROM wilayah w LEFT JOIN wilayah p ON p.id = w.parent_id ORDER BY w.level"),
      [
        ["WILJAWABARAT", "Jawa Barat", "1", "-"],
        ["WILKOTABEKASI", "Kota Bekasi", "2", "WILJAWABARAT"],
        ["WIL-BTR", "Bintaro", "3", "WILKOTABEKASI"],
      ],
    );
    assert.deepEqual(await page.locator("tr.group-head").allTextContents(), ["WILAYAH TINGKAT 1 1", "WILAYAH TINGKAT 2 1", "WILAYAH TINGKAT 3 1"]);
    assert.equal(await page.locator(".toolbar .count").textContent(), "3 wilayah");
    await page.getByLabel("Level", { exact: true }).selectOption("3");
    assert.deepEqual(await page.locator("tr.group-head").allTextContents(), ["WILAYAH TINGKAT 3 1"]);
    await maybeShot(page, "wilayah");

    // Editing shows the name in the title and keeps the code.
    await row("Bintaro").getByRole("button", { name: "Edit" }).click();
    assert.equal(await dialog().locator(".modal-head .title").textContent(), "Edit Wilayah · Bintaro");
    assert.equal(await field("Kode (biarkan kosong untuk dibuat otomatis)").isEditable(), false);
    await page.keyboard.press("Escape");
  });

  test("a customer with level and region chosen through the picker, deactivated and restored", async () => {
    await open("pelanggan", "ListPelanggan");
    await page.getByRole("button", { name: "Pelanggan Baru" }).click();
    assert.equal(await dialog().locator(".modal-head .title").textContent(), "Tambah Pelanggan");
    assert.equal(await field("Level Pelanggan").inputValue(), "REGULER");
    await field("Kode *").fill("PLG-900");
    await field("Nama *").fill("Bu Ratna");
    await field("Telepon").fill("0812-555");
    await field("Poin").pressSequentially("1x5");
    assert.equal(await field("Poin").inputValue(), "15", "a number field keeps digits only");
    await field("Level Pelanggan").selectOption("MEMBER");

    const picker = dialog().getByLabel("Wilayah", { exact: true });
    const entries = page.getByRole("listbox").getByRole("option");
    await dialog().getByText("Kosongkan saja kalau pelanggan belum punya wilayah", { exact: false }).waitFor();
    await picker.click();
    assert.deepEqual(await entries.locator(".label-text").allTextContents(), ["Jawa Barat", "Jawa Barat > Kota Bekasi", "Kota Bekasi > Bintaro"]);
    assert.deepEqual(await entries.locator(".level").allTextContents(), ["Wilayah Tingkat 1", "Wilayah Tingkat 2", "Wilayah Tingkat 3"]);
    await picker.fill("btr"); // matches the code only
    assert.deepEqual(await entries.locator(".label-text").allTextContents(), ["Kota Bekasi > Bintaro"]);
    await picker.fill("zzz");
    await page.getByRole("listbox").getByText("Tidak ada wilayah yang cocok.").waitFor();
    await picker.fill("bintaro");
    await entries.first().click();
    assert.equal(await page.getByRole("listbox").count(), 0, "choosing closes the list");
    assert.equal(await picker.inputValue(), "Kota Bekasi > Bintaro");
    await maybeShot(page, "pelanggan-form");
    await dialog().getByRole("button", { name: "Simpan Pelanggan" }).click();
    await expectBanner("Tersimpan: Bu Ratna");
    assert.deepEqual(
      query(
        "SELECT p.nama, p.telp, p.poin, l.kode, w.kode, p.aktif FROM pelanggan p LEFT JOIN level_pelanggan l ON l.id = p.level_id " +
          "LEFT JOIN wilayah w ON w.id = p.wilayah_id WHERE p.kode = 'PLG-900'",
      ),
      [["Bu Ratna", "0812-555", "15", "MEMBER", "WIL-BTR", "1"]],
    );
    assert.match(await row("PLG-900").textContent(), /Kota Bekasi › Bintaro/);

    // Escape with the list open closes only the list; the second closes the form.
    await row("PLG-900").getByRole("button", { name: "Edit" }).click();
    assert.equal(await dialog().locator(".modal-head .title").textContent(), "Edit Pelanggan · PLG-900");
    await dialog().getByLabel("Wilayah", { exact: true }).click();
    await page.getByRole("listbox").waitFor();
    assert.equal(await page.locator(".region-entry.chosen .label-text").textContent(), "Kota Bekasi > Bintaro");
    await page.keyboard.press("Escape");
    assert.equal(await page.getByRole("listbox").count(), 0);
    assert.equal(await dialog().count(), 1);
    await page.keyboard.press("Escape");
    assert.equal(await dialog().count(), 0);

    await row("PLG-900").getByRole("button", { name: "Nonaktifkan" }).click();
    assert.equal(await dialog().locator(".modal-head .title").textContent(), "Nonaktifkan pelanggan?");
    await dialog().getByRole("button", { name: "Nonaktifkan" }).click();
    await expectBanner("Bu Ratna dinonaktifkan. Riwayat penjualan tetap tersimpan.");
    assert.deepEqual(query("SELECT aktif FROM pelanggan WHERE kode = 'PLG-900'"), [["0"]]);
    const inactive = row("PLG-900");
    assert.match(await inactive.getAttribute("class"), /inactive/);
    assert.match(await inactive.textContent(), /NONAKTIF/);
    assert.equal(await page.locator("table.grid tbody tr").last().textContent().then((t) => t.includes("PLG-900")), true, "listed after the active ones");
    await maybeShot(page, "pelanggan-nonaktif");

    await inactive.getByRole("button", { name: "Aktifkan kembali" }).click();
    await expectBanner("Bu Ratna diaktifkan kembali.");
    assert.equal(await dialog().count(), 0, "no question before restoring");
    assert.deepEqual(query("SELECT aktif FROM pelanggan WHERE kode = 'PLG-900'"), [["1"]]);
  });

  test("a region in use is not deleted: the back end's refusal in the banner, the dialog closed", async () => {
    await open("wilayah", "ListWilayah");
    await row("Bintaro").getByRole("button", { name: "Hapus" }).click();
    assert.equal(await dialog().locator(".confirm-title").textContent(), "HAPUS WILAYAH");
    assert.match(await dialog().textContent(), /Wilayah "Bintaro" akan dihapus beserta wilayah anak-anaknya\./);
    await dialog().getByRole("button", { name: "Hapus" }).click();
    await expectBanner("masih dipakai 1 pelanggan. Pindahkan pelanggan dulu sebelum menghapus wilayah ini", false);
    assert.equal(await dialog().count(), 0);
    assert.deepEqual(query("SELECT COUNT(*) FROM wilayah"), [["3"]]);
  });

  test("a user's PIN is kept when the masked field goes back unchanged, and removed when emptied", async () => {
    await open("kasir-akses", "ListUsers");
    await page.getByRole("button", { name: "User Baru" }).click();
    await field("Username *").fill("dewi");
    await field("Nama *").fill("Dewi");
    await field("PIN").fill("4321");
    assert.equal(await field("PIN").getAttribute("type"), "password");
    await field("Role").selectOption({ label: "Kasir" });
    await dialog().getByRole("button", { name: "Simpan" }).click();
    await expectBanner("Tersimpan: Dewi");
    const [[hash, role]] = query("SELECT pin, role FROM users WHERE username = 'dewi'");
    assert.notEqual(hash, "");
    assert.notEqual(hash, "4321");
    assert.equal(role, "KASIR");
    assert.equal(await row("dewi").locator("td").nth(2).textContent(), "••••••");

    await row("dewi").getByRole("button", { name: "Edit" }).click();
    assert.equal(await field("Username *").isEditable(), false);
    assert.equal(await field("PIN").inputValue(), "••••••");
    await field("Nama *").fill("Dewi Lestari");
    await dialog().getByRole("button", { name: "Simpan" }).click();
    await expectBanner("Tersimpan: Dewi Lestari");
    assert.deepEqual(query("SELECT nama, pin FROM users WHERE username = 'dewi'"), [["Dewi Lestari", hash]]);

    await row("dewi").getByRole("button", { name: "Edit" }).click();
    await field("PIN").fill("");
    await field("User aktif").uncheck();
    await dialog().getByRole("button", { name: "Simpan" }).click();
    // The banner reads as after the save before; the list drawn anew tells this save is done.
    await row("dewi").getByText("NONAKTIF").waitFor();
    assert.equal(await row("dewi").locator("td").nth(2).textContent(), "—");
    assert.deepEqual(query("SELECT pin, aktif FROM users WHERE username = 'dewi'"), [["", "0"]]);
    await maybeShot(page, "users");
  });
});
