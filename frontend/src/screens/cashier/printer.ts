import type { KeadaanPrinter } from "../../api";

// The printer's name while no answer has come (the name a new shop starts with).
export const DEFAULT_PRINTER = "EPSON TM-T82";

// Where the receipt of the last payment is: not sent (printing off), on its way, printed, failed.
export type PrintState = "off" | "printing" | "done" | "failed";

export interface PrinterView {
  name: string;
  // "Siap" when the printer answered just now, "Tidak terhubung" otherwise, "…" before the answer.
  state: string;
  ready: boolean;
  // A receipt is printed after every payment: a connection is set and the automatic print is not
  // switched off ("0"); an empty setting counts as on.
  autoPrint: boolean;
}

export function printerView(status: KeadaanPrinter | undefined, autoPrintSetting: string): PrinterView {
  if (!status) return { name: DEFAULT_PRINTER, state: "…", ready: false, autoPrint: false };
  return {
    name: status.nama.trim() || DEFAULT_PRINTER,
    state: status.siap ? "Siap" : "Tidak terhubung",
    ready: status.siap,
    autoPrint: status.terpasang && autoPrintSetting.trim() !== "0",
  };
}

// The line under the receipt after a payment.
export function paidLine(printing: PrintState): string {
  switch (printing) {
    case "done":
      return "Pembayaran berhasil — struk tercetak";
    case "printing":
      return "Pembayaran berhasil — mencetak struk…";
    case "failed":
      return "Pembayaran berhasil — struk tidak tercetak";
    default:
      return "Pembayaran berhasil";
  }
}
