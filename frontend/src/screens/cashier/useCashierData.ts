// The cashier screen's data: what it loads on opening (held carts, price levels, promotions, the
// point rule, customers, the receipt's shop lines, the printer) and the cart with the price level
// and the customer it is priced for.
import { useCallback, useMemo, useRef, useState } from "preact/hooks";
import { api, type Product } from "../../api";
import type { ToastKind } from "../../components/Toasts";
import { useAlive } from "../../components/hooks";
import { useLoad } from "../../components/useLoad";
import { addProduct, EMPTY_CART, reprice, type Cart } from "./cart";
import { printerView } from "./printer";

const DEFAULT_RUPIAH_PER_POIN = 10000;

export function useCashierData(show: (kind: ToastKind, text: string) => void) {
  const alive = useAlive();

  // Loaded on opening, in parallel; a failed load leaves the default.
  const held = useLoad(() => api.GetHeldTransactions(), []);
  const levels = useLoad(() => api.ListLevelHarga(), []);
  const promos = useLoad(() => api.ListPromosi(), []);
  const rule = useLoad(() => api.GetAturanPoin(), []);
  const customerList = useLoad(() => api.ListPelanggan(), []);
  const settings = useLoad(() => Promise.all([api.GetSetting("alamat"), api.GetSetting("npwp"), api.GetSetting("printer_otomatis")]), []);
  const printerStatus = useLoad(() => api.StatusPrinter(), []);

  const [cart, setCart] = useState<Cart>(EMPTY_CART);
  const [level, setLevelState] = useState("ECERAN");
  const [customerId, setCustomerId] = useState<number | null>(null);
  // Set once a sale is paid; the next product added clears it.
  const [paid, setPaid] = useState(false);

  const promotions = useMemo(() => promos.data ?? [], [promos.data]);
  const customers = useMemo(() => (customerList.data ?? []).filter((c) => c.aktif !== 0), [customerList.data]);
  // The chosen customer as last loaded (balance and level included).
  const customer = customers.find((c) => c.id === customerId) ?? null;
  const [alamat, npwp, autoPrint] = settings.data ?? ["", "", ""];

  // The level as the next price answer will use it (set at once, not at the next drawing).
  const levelRef = useRef(level);
  levelRef.current = level;
  const repricing = useRef(0);
  const cartRef = useRef(cart);
  cartRef.current = cart;

  // A product with n units at the current level's price (the product's own price when the level
  // has none or the answer fails). Each addition waits for its own price.
  const add = useCallback(
    async (p: Product, n: number) => {
      setPaid(false);
      let harga = p.harga;
      try {
        const r = await api.ResolvePrice(p.kode, levelRef.current);
        if (r > 0) harga = r;
      } catch {
        // the product's own price stays
      }
      if (!alive.current) return;
      setCart((c) => addProduct(c, p, harga, n));
      show("success", `+ ${n} × ${p.nama}`);
    },
    [show, alive],
  );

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
    rupiahPerPoin: rule.data?.rupiahPerPoin ?? DEFAULT_RUPIAH_PER_POIN,
    customers,
    customer,
    setCustomerId,
    reloadCustomers: customerList.reload,
    shop: { alamat, npwp },
    // The receipt printer as the hint bar and the receipt show it: the one place that knows it.
    printer: printerView(printerStatus.data, autoPrint),
    reloadPrinter: printerStatus.reload,
    cart,
    setCart,
    paid,
    setPaid,
    level,
    add,
    chooseLevel,
    onChooseCustomer,
  };
}

export type CashierData = ReturnType<typeof useCashierData>;
