// Type-level checks of the generated operations, run by the page's type check (tsc), never
// executed. Each @ts-expect-error must meet an error: if the line type-checked, tsc would fail
// with "Unused '@ts-expect-error' directive". So a key renamed in a C++ record, an argument the
// program does not take, or a result the program may answer with null all stop the build.
import { TIPE_RETUR, type DBInfo, type Operations, type Product, type SaleDetail, type Transaction } from "./generated";

export function keysAreTheProgramsKeys(p: Product): string[] {
  // @ts-expect-error the product's price travels as "harga", not under the record's C++ name
  const old: number = p.Harga;
  // @ts-expect-error nor under a made-up name
  const renamed: number = p.hargaJual;
  return [p.kode, p.nama, p.satuan, p.barcode, String(p.harga + p.stok + old + renamed)];
}

export async function nullableAnswersMustBeChecked(api: Operations): Promise<string> {
  const found = await api.FindExact("001234");
  // @ts-expect-error FindExact answers null when nothing is found
  const name: string = found.nama;
  const detail: SaleDetail | null = await api.GetSaleDetail("TRX-20250101-0001");
  // @ts-expect-error a sale's lines travel as null when it has none
  const lines: number = detail?.items.length ?? 0;
  return `${name}${lines}${found?.nama ?? ""}`;
}

export async function argumentsAreTyped(api: Operations, t: Transaction): Promise<void> {
  // @ts-expect-error the price of a line is a number
  t.items.push({ kode: "A", nama: "A", harga: "1500", qty: 1, satuan: "PCS", disc: 0, total: 1500 });
  // @ts-expect-error a walk-in sale leaves the customer out; it is never null
  t.pelangganId = null;
  t.pelangganId = undefined;
  // @ts-expect-error ListProducts takes the text and a limit
  await api.ListProducts("kopi");
  // @ts-expect-error there is no such operation
  await api.ListProduk();
  await api.PayAndPrint(t);
}

export function connectedIsABoolean(i: DBInfo): boolean {
  // @ts-expect-error the version text is no connection flag
  const flag: boolean = i.serverVer;
  return i.connected && flag;
}

export async function closedSetsAreUnions(api: Operations, t: Transaction): Promise<void> {
  // @ts-expect-error a sale is settled at once or on credit, nothing else
  t.caraBayar = "TRANSFER";
  t.caraBayar = "KREDIT";
  // @ts-expect-error a return is one of a sale or of a purchase
  await api.ListRetur("SEMUA", "");
  await api.ListRetur(TIPE_RETUR[1], "");
  // @ts-expect-error an instalment is paid in cash, by transfer or by giro
  await api.BayarHutang("PB-1", 1000, "QRIS", "");
}
