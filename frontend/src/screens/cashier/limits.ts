// The checkout's answer when a payment's outcome is unknown (kHasilBelumPasti of
// src/store/penjualan.hpp), and the change it refuses as a mistyped amount. The checkout's limits
// themselves come with the operations (KEMBALIAN_WAJAR, MAKS_BARIS_KERANJANG, MAKS_QTY_BARIS).
import { KEMBALIAN_WAJAR } from "../../api";

export const OUTCOME_UNKNOWN = "Hasil pembayaran belum pasti — sedang diperiksa";

// Change the checkout refuses as a mistyped amount (a barcode scanned into the amount received):
// more than KEMBALIAN_WAJAR, and more than the bill itself.
export function changeIsAbsurd(received: number, due: number): boolean {
  const change = received - due;
  return change > KEMBALIAN_WAJAR && change > due;
}
