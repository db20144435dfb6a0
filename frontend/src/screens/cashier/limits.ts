// The checkout's limits on a cart and its answer when a payment's outcome is unknown, as the
// program defines them (kMaksBarisKeranjang, kMaksQtyBaris and kKembalianWajar of
// src/store/pricing_rule.hpp; kHasilBelumPasti of src/store/penjualan.hpp). The checkout refuses a
// cart past a limit; the cashier screen shows the limits before it sends.
export const MAX_CART_LINES = 1000;
export const MAX_LINE_QTY = 100000;
export const SANE_CHANGE = 1000000;
export const OUTCOME_UNKNOWN = "Hasil pembayaran belum pasti — sedang diperiksa";

// Change the checkout refuses as a mistyped amount (a barcode scanned into the amount received):
// more than SANE_CHANGE, and more than the bill itself.
export function changeIsAbsurd(received: number, due: number): boolean {
  const change = received - due;
  return change > SANE_CHANGE && change > due;
}
