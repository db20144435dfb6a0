// The Transaction record the cashier screen sends to the checkout and to the held carts.
import type { CartLine } from "./cart";
import type { Priced } from "./pricing";

export interface SaleCustomer {
  id: number;
  nama: string;
}

export interface SaleRecord {
  id: string;
  no: string;
  waktu: string;
  tanggal: string;
  kasir: string;
  shift: string;
  pelangganNama: string;
  pelangganId: number | null;
  pelangganDiskon: number;
  poinMasuk: number;
  poinKeluar: number;
  items: CartLine[];
  subtotal: number;
  diskon: number;
  ppn: number;
  totalAkhir: number;
  metode: string;
  bayar: number;
  kembali: number;
  caraBayar: string;
  jatuhTempo: string;
}

export interface SaleInput {
  kasir: string;
  shift: string;
  customer: SaleCustomer | null;
  lines: CartLine[];
  priced: Priced;
  poinKeluar: number;
  metode: string;
}

// The settlement of a payment; a held cart has none.
export interface SaleSettlement {
  bayar: number;
  kembali: number;
  caraBayar: string;
  jatuhTempo: string;
}

const HELD: SaleSettlement = { bayar: 0, kembali: 0, caraBayar: "TUNAI", jatuhTempo: "" };

// Number, time and date are left empty for the checkout or the hold to assign. `pelangganDiskon`
// carries the sale's discount figure, as the history screens expect.
export function saleRecord(s: SaleInput, settlement: SaleSettlement = HELD): SaleRecord {
  const { priced } = s;
  return {
    id: "",
    no: "",
    waktu: "",
    tanggal: "",
    kasir: s.kasir,
    shift: s.shift,
    pelangganNama: s.customer ? s.customer.nama : "Umum",
    pelangganId: s.customer ? s.customer.id : null,
    pelangganDiskon: priced.diskon,
    poinMasuk: priced.poinMasuk,
    poinKeluar: s.poinKeluar,
    items: s.lines,
    subtotal: priced.subtotal,
    diskon: priced.diskon,
    ppn: priced.ppn,
    totalAkhir: priced.totalAkhir,
    metode: s.metode,
    bayar: settlement.bayar,
    kembali: settlement.kembali,
    caraBayar: settlement.caraBayar,
    jatuhTempo: settlement.jatuhTempo,
  };
}
