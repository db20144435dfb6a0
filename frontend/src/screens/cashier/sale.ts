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

// The checkout books each request key once and answers a key it already booked with that sale. A
// confirmation repeated because its answer never arrived (same record) must carry the same key, so
// it gets the stored sale back instead of making a second one; any other record is a new
// confirmation with a key of its own. `done` forgets the key once the sale is answered.
export function requestKeys(fresh: () => string = randomKey) {
  let last: { record: string; key: string } | null = null;
  return {
    keyFor(t: Transaction): string {
      const record = JSON.stringify(t);
      if (last?.record !== record) last = { record, key: fresh() };
      return last.key;
    },
    done() {
      last = null;
    },
  };
}

// 128 random bits as 32 hex digits (crypto.randomUUID needs a secure context, which the desktop
// window's page is not guaranteed to be).
function randomKey(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}
