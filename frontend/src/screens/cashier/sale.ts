// The Transaction record the cashier screen sends to the checkout and to the held carts.
import type { Pelanggan, Transaction } from "../../api";
import type { CartLine } from "./cart";
import type { Priced } from "./pricing";

export interface SaleInput {
  kasir: string;
  shift: string;
  customer: Pick<Pelanggan, "id" | "nama"> | null;
  lines: CartLine[];
  priced: Priced;
  poinKeluar: number;
  metode: string;
}

// The settlement of a payment; a held cart has none.
export type SaleSettlement = Pick<Transaction, "bayar" | "kembali" | "caraBayar" | "jatuhTempo">;

const HELD: SaleSettlement = { bayar: 0, kembali: 0, caraBayar: "TUNAI", jatuhTempo: "" };

// Number, time and date are left empty for the checkout or the hold to assign; a walk-in customer
// sends no customer id at all. `pelangganDiskon` carries the sale's discount figure.
export function saleRecord(s: SaleInput, settlement: SaleSettlement = HELD): Transaction {
  const { priced } = s;
  return {
    id: "",
    no: "",
    waktu: "",
    tanggal: "",
    kasir: s.kasir,
    shift: s.shift,
    pelangganNama: s.customer ? s.customer.nama : "Umum",
    ...(s.customer ? { pelangganId: s.customer.id } : {}),
    pelangganDiskon: priced.diskon,
    poinMasuk: priced.poinMasuk,
    poinKeluar: s.poinKeluar,
    items: s.lines,
    subtotal: priced.subtotal,
    diskon: priced.diskon,
    ppn: priced.ppn,
    totalAkhir: priced.totalAkhir,
    metode: s.metode,
    ...settlement,
  };
}
