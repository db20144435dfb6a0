// The Transaction record the cashier screen sends to the checkout and to the held carts.
import { RUPIAH_PER_POIN_DITUKAR, type Pelanggan, type Transaction } from "../../api";
import { fmtNum } from "../../format";
import type { CartLine } from "./cart";
import type { Priced } from "./pricing";

export interface SaleInput {
  kasir: string;
  shift: string;
  customer: Pick<Pelanggan, "id" | "nama"> | null;
  // The price level the lines were priced at (the checkout prices them there again).
  level: string;
  lines: CartLine[];
  priced: Priced;
  poinKeluar: number;
  metode: string;
}

// The settlement of a payment; a held cart has none.
export type SaleSettlement = Pick<Transaction, "bayar" | "kembali" | "caraBayar" | "jatuhTempo">;

const HELD: SaleSettlement = { bayar: 0, kembali: 0, caraBayar: "TUNAI", jatuhTempo: "" };

// Number, time and date are left empty for the checkout or the hold to assign; a walk-in customer
// sends no customer id at all. `pelangganDiskon` carries the sale's discount figure. Each line goes
// with its discount and total as the pricing counts them (a discount typed before the quantity
// went down counts only up to the line's value), so the checkout, which works the sale out again,
// finds the same figures.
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
    items: s.lines.map((l, i) => {
      const p = priced.lines[i];
      return p ? { ...l, disc: p.disc, total: p.total } : l;
    }),
    subtotal: priced.subtotal,
    diskon: priced.diskon,
    ppn: priced.ppn,
    totalAkhir: priced.totalAkhir,
    metode: s.metode,
    levelHarga: s.level,
    ...settlement,
  };
}

// The checkout books each request key once and answers a key it already booked with that sale. The
// key belongs to the cart's payment: every confirmation of it carries the same key, whatever the
// cashier changed in between (another amount received, a refusal fixed), until a sale is stored
// under it; so an answer that was lost can never turn into a second sale. `done` forgets the key
// once its sale is known; the next cart gets a new one.
export function requestKeys(fresh: () => string = randomKey) {
  let current: string | null = null;
  return {
    key(): string {
      current ??= fresh();
      return current;
    },
    done() {
      current = null;
    },
  };
}

// 128 random bits as 32 hex digits (crypto.randomUUID needs a secure context, which the desktop
// window's page is not guaranteed to be).
function randomKey(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

// The receipt's rows after TOTAL, as the printed receipt has them: the points traded in, then for a
// credit sale "KREDIT", the down payment with its method, what is still owed and the due date; else
// what was paid and the change.
export function paymentRows(sale: Transaction): [string, string][] {
  const rows: [string, string][] = [];
  const poinNilai = Math.min(RUPIAH_PER_POIN_DITUKAR * sale.poinKeluar, sale.totalAkhir);
  if (sale.poinKeluar > 0) rows.push([`Tukar Poin (${fmtNum(sale.poinKeluar)})`, fmtNum(poinNilai)]);
  if (sale.caraBayar === "KREDIT") {
    rows.push(["KREDIT", ""]);
    rows.push([`DP (${sale.metode})`, fmtNum(sale.bayar)]);
    rows.push(["Sisa Piutang", fmtNum(Math.max(0, sale.totalAkhir - sale.bayar - poinNilai))]);
    rows.push(["Jatuh Tempo", sale.jatuhTempo]);
  } else {
    rows.push([`Bayar (${sale.metode})`, fmtNum(sale.bayar)]);
    rows.push(["Kembali", fmtNum(sale.kembali)]);
  }
  return rows;
}
