// The cashier screen's data: what it loads on opening (held carts, price levels, promotions, the
// point rule, customers, the receipt's shop lines, the printer, the scanner's setup, the usual due
// date of credit) and the cart with the price level and the customer it is priced for, and the stock
// of the products in it.
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { api, RUPIAH_PER_POIN_BAWAAN, type Product } from "../../api";
import type { ToastAction, ToastKind } from "../../components/Toasts";
import { useAlive } from "../../components/hooks";
import { useLoad, type Loaded } from "../../components/useLoad";
import { addProduct, addRefusal, EMPTY_CART, reprice, type Cart, type CartLine } from "./cart";
import { printerView } from "./printer";
import { DEFAULT_SETUP } from "./scanner";
import { DUE_DAYS_KEY, dueDaysOf } from "./settlement";
import { loadScannerSetup } from "./tillSettings";

type Show = (kind: ToastKind, text: string, action?: ToastAction) => void;

// A failed load of what the screen prices with is said in the program's own words, with a way to
// load it again; the screen works on meanwhile without it.
function useLoadFailure(loaded: Loaded<unknown>, what: string, show: Show) {
  const { error, reload } = loaded;
  useEffect(() => {
    if (error !== null) show("error", `${what} tidak termuat: ${error}`, { label: "Muat ulang", run: reload });
  }, [error, what, reload, show]);
}

export function useCashierData(show: Show) {
  const alive = useAlive();

  // Loaded on opening, in parallel; a failed load leaves the default and is told.
  const held = useLoad(() => api.GetHeldTransactions(), []);
  const levels = useLoad(() => api.ListLevelHarga(), []);
  const promos = useLoad(() => api.ListPromosi(), []);
  const rule = useLoad(() => api.GetAturanPoin(), []);
  const customerList = useLoad(() => api.ListPelanggan(), []);
  const settings = useLoad(
    () => Promise.all([api.GetSetting("alamat"), api.GetSetting("npwp"), api.GetSetting("printer_otomatis"), api.GetSetting(DUE_DAYS_KEY)]),
    [],
  );
  const printerStatus = useLoad(() => api.StatusPrinter(), []);
  const scanner = useLoad(loadScannerSetup, []);
  useLoadFailure(levels, "Level harga", show);
  useLoadFailure(promos, "Promosi", show);
  useLoadFailure(rule, "Aturan poin", show);
  useLoadFailure(customerList, "Daftar pelanggan", show);

  const [cart, setCart] = useState<Cart>(EMPTY_CART);
  const [level, setLevelState] = useState("ECERAN");
  const [customerId, setCustomerId] = useState<number | null>(null);
  // Set once a sale is paid; the next product added clears it.
  const [paid, setPaid] = useState(false);
  // Each product's stock as it was when it came into the cart, by code.
  const [stock, setStock] = useState<Record<string, number>>({});

  const promotions = useMemo(() => promos.data ?? [], [promos.data]);
  const customers = useMemo(() => (customerList.data ?? []).filter((c) => c.aktif !== 0), [customerList.data]);
  // The chosen customer as last loaded (balance and level included).
  const customer = customers.find((c) => c.id === customerId) ?? null;
  const [alamat, npwp, autoPrint, dueDays] = settings.data ?? ["", "", "", ""];

  // The level as the next price answer will use it (set at once, not at the next drawing).
  const levelRef = useRef(level);
  levelRef.current = level;
  const repricing = useRef(0);
  const cartRef = useRef(cart);
  cartRef.current = cart;

  // n units of a product at a unit price into the cart, unless the cart's limits refuse them now
  // (with the reason).
  const put = useCallback(
    (p: Product, harga: number, n: number) => {
      const refused = addRefusal(cartRef.current, p.kode, n);
      if (refused) {
        show("error", refused);
        return;
      }
      setPaid(false);
      setCart((c) => addProduct(c, p, harga, n));
      setStock((s) => (s[p.kode] === p.stok ? s : { ...s, [p.kode]: p.stok }));
      show("success", `+ ${n} × ${p.nama}`);
    },
    [show],
  );

  // A product with n units at the current level's price (the product's own price when the level
  // has none or the answer fails). Each addition waits for its own price. Units beyond the cart's
  // limits are refused with the reason.
  const add = useCallback(
    async (p: Product, n: number) => {
      const refused = addRefusal(cartRef.current, p.kode, n);
      if (refused) {
        show("error", refused);
        return;
      }
      setPaid(false);
      let harga = p.harga;
      try {
        const r = await api.ResolvePrice(p.kode, levelRef.current);
        if (r > 0) harga = r;
      } catch {
        // the product's own price stays
      }
      if (alive.current) put(p, harga, n);
    },
    [show, alive, put],
  );

  // A scanned code: the product comes with its price at the current level in the same answer, so
  // a scan costs one request. A level chosen while the answer was on its way prices it anew. False
  // when no active product has the code.
  const addScanned = useCallback(
    async (code: string, n: number): Promise<boolean> => {
      const level = levelRef.current;
      const found = await api.FindExactPriced(code, level);
      if (!found) return false;
      if (!alive.current) return true;
      if (level !== levelRef.current) await add(found, n);
      else put(found, found.hargaLevel > 0 ? found.hargaLevel : found.harga, n);
      return true;
    },
    [alive, add, put],
  );

  // The stock of lines that came back from a held cart, looked up one by one in the background.
  const learnStock = (lines: readonly CartLine[]) => {
    for (const l of lines) {
      api.FindExact(l.kode).then(
        (p) => {
          if (alive.current && p && p.kode === l.kode) setStock((s) => ({ ...s, [p.kode]: p.stok }));
        },
        () => {},
      );
    }
  };

  // Every line's price at the level; the prices go in when all answers are there, unless another
  // level was chosen meanwhile.
  const repriceAt = async (code: string) => {
    const gen = ++repricing.current;
    const answers = await Promise.all(
      cartRef.current.lines.map(async (l): Promise<[string, number]> => {
        try {
          return [l.kode, await api.ResolvePrice(l.kode, code)];
        } catch {
          return [l.kode, 0];
        }
      }),
    );
    if (alive.current && gen === repricing.current) setCart((c) => reprice(c, new Map(answers)));
  };

  const setLevel = (code: string) => {
    setLevelState(code);
    levelRef.current = code;
    void repriceAt(code);
  };

  const chooseLevel = (code: string) => {
    setLevel(code);
    show("info", `Level harga: ${code}`);
  };

  // "" is the walk-in customer ("Umum"); a customer whose level buys at a price level re-prices the
  // cart at it.
  const chooseCustomer = (value: string) => {
    const c = customers.find((x) => String(x.id) === value) ?? null;
    setCustomerId(c ? c.id : null);
    if (c && c.hargaLevelKode.trim() !== "") setLevel(c.hargaLevelKode);
    show("info", `Pelanggan: ${c ? c.nama : "Umum"}`);
  };
  // The same function for every drawing, so the memoised selector is not drawn again per scan.
  const chooseCustomerRef = useRef(chooseCustomer);
  chooseCustomerRef.current = chooseCustomer;
  const onChooseCustomer = useCallback((value: string) => chooseCustomerRef.current(value), []);

  return {
    held,
    heldCarts: held.data ?? [],
    levels: levels.data ?? [],
    promotions,
    rupiahPerPoin: rule.data?.rupiahPerPoin ?? RUPIAH_PER_POIN_BAWAAN,
    customers,
    customer,
    setCustomerId,
    reloadCustomers: customerList.reload,
    shop: { alamat, npwp },
    dueDays: dueDaysOf(dueDays),
    scannerSetup: scanner.data ?? DEFAULT_SETUP,
    stock,
    learnStock,
    // The receipt printer as the hint bar and the receipt show it: the one place that knows it.
    printer: printerView(printerStatus.data, autoPrint),
    reloadPrinter: printerStatus.reload,
    cart,
    setCart,
    paid,
    setPaid,
    level,
    add,
    addScanned,
    chooseLevel,
    onChooseCustomer,
  };
}

export type CashierData = ReturnType<typeof useCashierData>;
