import { describe, expect, it } from "vitest";
import { paidLine, printerView } from "./printer";

const status = (over: Partial<{ nama: string; sambungan: string; terpasang: boolean; siap: boolean; pesan: string }>) => ({
  nama: "TM-T82 Depan",
  sambungan: "192.168.1.50:9100",
  terpasang: true,
  siap: true,
  pesan: "",
  ...over,
});

describe("printerView", () => {
  it.each([
    ["ready and printing on by default", status({}), "", { name: "TM-T82 Depan", state: "Siap", ready: true, autoPrint: true }],
    ["automatic print switched off", status({}), "0", { name: "TM-T82 Depan", state: "Siap", ready: true, autoPrint: false }],
    ["printer not answering still prints (and reports)", status({ siap: false }), "1", { name: "TM-T82 Depan", state: "Tidak terhubung", ready: false, autoPrint: true }],
    ["no connection set: nothing is sent", status({ terpasang: false, siap: false, sambungan: "" }), "1", { name: "TM-T82 Depan", state: "Tidak terhubung", ready: false, autoPrint: false }],
    ["empty name", status({ nama: " " }), "", { name: "EPSON TM-T82", state: "Siap", ready: true, autoPrint: true }],
    ["no answer yet", undefined, "1", { name: "EPSON TM-T82", state: "…", ready: false, autoPrint: false }],
  ])("%s", (_what, s, auto, want) => {
    expect(printerView(s, auto)).toEqual(want);
  });
});

describe("paidLine", () => {
  it("says whether the receipt came out", () => {
    expect(paidLine("done")).toBe("Pembayaran berhasil — struk tercetak");
    expect(paidLine("failed")).toBe("Pembayaran berhasil — struk tidak tercetak");
    expect(paidLine("off")).toBe("Pembayaran berhasil");
  });
});
