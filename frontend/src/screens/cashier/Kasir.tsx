import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { AlertTriangle, Barcode, LayoutDashboard, Search } from "lucide-preact";
import { api, errorText, MAKS_QTY_BARIS, type Product, type Transaction } from "../../api";
import { bridgeMode } from "../../bridge";
import { Confirm } from "../../components/Confirm";
import { useFocusOnOpen } from "../../components/focus";
import { useAlive } from "../../components/hooks";
import { KeyCap } from "../../components/KeyCap";
import { KeyHints } from "../../components/KeyHints";
import { KeyTable } from "../../components/KeyTable";
import type { Column } from "../../components/ListScreen";
import { moneyColumn } from "../../components/MoneyCell";
import { Clock } from "../../components/PageHeader";
import { PickerDialog } from "../../components/PickerDialog";
import { ShopMark } from "../../components/ShopMark";
import { ToastStack, useToasts } from "../../components/Toasts";
import { useFrame } from "../../frame";
import { fmtNum, fmtRp } from "../../format";
import { bumpQty, EMPTY_CART, removeLine, restore, select, setDisc, setQty, stockShort, TOO_MANY_UNITS, type CartLine } from "./cart";
import { CellEditor, CustomerSelect } from "./controls";
import { HeldList } from "./HeldList";
import { cashierKey, type KeyAction, type KeyPlace, type KeyScreen } from "./keys";
import { PaymentDialog, type Payment } from "./PaymentDialog";
import { amountDue, nowText, priceCart, redeemablePoints } from "./pricing";
import { ReceiptOverlay } from "./Receipt";
import { RollingDigits } from "./RollingDigits";
import { saleRecord } from "./sale";
import { isQtyPrefix, parseScan } from "./scan";
import { METHODS, type Method } from "./settlement";
import { useCashierData } from "./useCashierData";
import { useCheckout } from "./useCheckout";
import { useScanner } from "./useScanner";
import "./cashier.css";

type Overlay =
  | { kind: "none" }
  | { kind: "search"; query: string }
  | { kind: "payment" }
  | { kind: "held" }
  | { kind: "cancel" }
  | { kind: "receipt"; sale: Transaction };

interface Editor {
  row: number;
  field: "qty" | "disc";
}

// The toasts shown at once: the newest; they sit in the readout between its caption and the amount,
// clear of both, of the cart and of the key hints.
const MAX_TOASTS = 3;

// A scan while a dialog or the receipt is open goes nowhere.
const SCAN_REFUSED = "Selesaikan pembayaran dulu — scan tidak dimasukkan";

function placeOf(target: EventTarget | null, scanField: HTMLInputElement | null): KeyPlace {
  if (scanField !== null && target === scanField) return "scan";
  if (!(target instanceof HTMLElement)) return "other";
  if (target.tagName === "SELECT") return "select";
  return target.tagName === "INPUT" || target.tagName === "TEXTAREA" ? "field" : "other";
}

// A key whose own work is to press or open what has the focus: Space on a button, a check box or a
// selector.
function pressesFocused(e: KeyboardEvent): boolean {
  const t = e.target;
  if (e.key !== " " || !(t instanceof HTMLElement)) return false;
  return t.tagName === "BUTTON" || t.tagName === "SELECT" || (t instanceof HTMLInputElement && (t.type === "checkbox" || t.type === "radio"));
}

export function Kasir() {
  const { session, navigate } = useFrame();
  const toasts = useToasts();
  const { show } = toasts;
  const alive = useAlive();
  const data = useCashierData(show);
  const { cart, setCart, setPaid, customer, heldCarts, printer } = data;

  const [editor, setEditor] = useState<Editor | null>(null);
  const [method, setMethod] = useState<Method | "">("");
  const [overlay, setOverlay] = useState<Overlay>({ kind: "none" });
  const [poin, setPoin] = useState(0);
  // A code scanned while the product search is open: the search takes it whole.
  const [searchEntry, setSearchEntry] = useState<{ text: string; seq: number } | undefined>(undefined);
  const mode = bridgeMode();

  const scan = useRef<HTMLInputElement>(null);
  // Back to the scan field on the next frame, unless a key pressed before it already put the focus
  // somewhere (F2 right after Enter opens the discount editor, which must keep it).
  const focusScan = useCallback(
    () =>
      requestAnimationFrame(() => {
        const holder = document.activeElement;
        if (!holder || holder === document.body) scan.current?.focus();
      }),
    [],
  );
  useFocusOnOpen(scan);
  // The last thing the cashier used: the mouse (true) or the keyboard.
  const byPointer = useRef(false);

  // ---- pricing ----
  const priced = useMemo(
    () => priceCart(cart.lines, data.promotions, customer, session.ppnRate, data.rupiahPerPoin, nowText(new Date())),
    [cart.lines, data.promotions, customer, session.ppnRate, data.rupiahPerPoin],
  );
  const poinKeluar = redeemablePoints(poin, customer, priced.totalAkhir);
  const due = amountDue(priced.totalAkhir, poinKeluar);
  const hasLines = cart.lines.length > 0;

  const closeOverlay = useCallback(() => {
    setOverlay({ kind: "none" });
    focusScan();
  }, [focusScan]);

  const newTransaction = useCallback(() => {
    setCart(EMPTY_CART);
    setMethod("");
    setEditor(null);
    setPaid(false);
    setPoin(0);
    closeOverlay();
  }, [closeOverlay, setCart, setPaid]);

  const checkout = useCheckout({
    show,
    printer,
    reloadPrinter: data.reloadPrinter,
    onPaid: (sale, sent) => {
      setPaid(true);
      setOverlay({ kind: "receipt", sale });
      // The customer's balance as the sale left it.
      if (sent.pelangganId !== undefined) data.reloadCustomers();
    },
  });

  // ---- adding ----
  const openSearch = (query: string) => {
    setSearchEntry(undefined);
    setOverlay({ kind: "search", query });
  };

  const submitScan = async (text: string) => {
    const entry = parseScan(text);
    if (!entry) return;
    try {
      if (await data.addScanned(entry.code, entry.qty)) return;
      const list = (await api.SearchProducts(entry.code)) ?? [];
      if (!alive.current) return;
      const [only] = list;
      if (list.length === 1 && only) await data.add(only, entry.qty);
      else if (list.length > 1) openSearch(entry.code);
      else show("error", `Produk "${entry.code}" tidak ditemukan`);
    } catch (e) {
      if (alive.current) show("error", errorText(e));
    }
  };

  // ---- the record sent ----
  const record = (metode: string, pay?: Payment): Transaction =>
    saleRecord({ kasir: session.kasir, shift: session.shift, customer, level: data.level, lines: cart.lines, priced, poinKeluar, metode }, pay);

  // ---- hold, resume, payment ----
  const hold = async () => {
    if (!hasLines) {
      if (heldCarts.length > 0) setOverlay({ kind: "held" });
      else show("error", "Tidak ada transaksi untuk ditahan");
      return;
    }
    try {
      const id = await api.HoldTransaction(record(method));
      if (!alive.current) return;
      show("success", `Transaksi ditahan: ${id}`);
      data.held.reload();
      newTransaction();
    } catch (e) {
      if (alive.current) show("error", errorText(e));
    }
  };

  const resume = async (id: string) => {
    let t: Transaction | null;
    try {
      t = await api.ResumeTransaction(id);
    } catch (e) {
      if (alive.current) show("error", errorText(e));
      return;
    }
    if (!alive.current) return;
    data.held.reload();
    if (t) {
      const from = t;
      setCart(restore(from.items));
      data.learnStock(from.items ?? []);
      setMethod(METHODS.find((m) => m === from.metode) ?? "");
      setPaid(false);
      data.setCustomerId(data.customers.find((c) => c.id === from.pelangganId)?.id ?? null);
      show("success", `Lanjutkan ${id}`);
    }
    closeOverlay();
  };

  const startPayment = (m: Method) => {
    if (!hasLines) {
      show("error", "Keranjang masih kosong");
      return;
    }
    setMethod(m);
    setOverlay({ kind: "payment" });
  };

  const pay = (p: Payment) => checkout.pay(record(method || "TUNAI", p));

  // ---- keys (only while nothing covers the screen) ----
  const run = (a: KeyAction) => {
    const field = scan.current;
    switch (a.do) {
      case "focusScan":
        field?.focus();
        return;
      case "clearScan":
        if (field) field.value = "";
        return;
      case "editor":
        setEditor({ row: cart.selected, field: a.field });
        return;
      case "search":
        openSearch("");
        return;
      case "pay":
        startPayment(a.method);
        return;
      case "hold":
        void hold();
        return;
      case "cancel":
        setOverlay({ kind: "cancel" });
        return;
      case "move":
        setCart((c) => select(c, c.selected + a.by));
        return;
      case "remove": {
        const line = cart.lines[cart.selected];
        if (line) show("info", `Hapus ${line.nama}`);
        setCart((c) => removeLine(c, c.selected));
        return;
      }
      case "bump": {
        const line = cart.lines[cart.selected];
        if (line && a.by > 0 && line.qty >= MAKS_QTY_BARIS) show("error", TOO_MANY_UNITS);
        else setCart((c) => bumpQty(c, c.selected, a.by));
        return;
      }
      case "submit":
        if (field) field.value = "";
        void submitScan(a.text);
        return;
    }
  };
  const keyState: KeyScreen = { overlay: overlay.kind !== "none", editor: editor !== null, line: cart.lines[cart.selected] !== undefined, method };
  const keys = useRef({ keyState, run });
  keys.current = { keyState, run };
  const keyOf = (e: KeyboardEvent) => cashierKey({ key: e.key, place: placeOf(e.target, scan.current), scanText: scan.current?.value ?? "" }, keys.current.keyState);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { action, prevent } = keyOf(e);
      if (prevent) e.preventDefault();
      keys.current.run(action);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // ---- the scanner ----
  // A scan adds its product whatever had the focus (an open editor keeps what was typed into it, as
  // when it is left), and the focus comes back to the scan field; a quantity typed there first
  // ("3*") counts for it. The product search takes it as its text; any other dialog refuses it.
  const onScan = (code: string) => {
    switch (overlay.kind) {
      case "none": {
        const field = scan.current;
        if (!field) return;
        if (document.activeElement !== field) field.focus();
        const typed = field.value;
        if (isQtyPrefix(typed)) field.value = "";
        void submitScan(isQtyPrefix(typed) ? typed + code : code);
        return;
      }
      case "search":
        setSearchEntry((e) => ({ text: code, seq: (e?.seq ?? 0) + 1 }));
        return;
      default:
        show("error", SCAN_REFUSED);
    }
  };
  // Any key, a scan's included, counts as the keyboard.
  useLayoutEffect(() => {
    const onKey = () => {
      byPointer.current = false;
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);
  useScanner({
    setup: data.scannerSetup,
    acts: (e) => pressesFocused(e) || (overlay.kind === "receipt" && e.key === " ") || ((e.key === "+" || e.key === "-") && keyOf(e).action.do !== "none"),
    onScan,
  });

  // ---- the focus comes home ----
  // After a click with the mouse anywhere on the screen but a field or a dialog, the focus goes back
  // to the scan field once the click's work is done (unless that work opened a dialog or an editor).
  const afterPointer = () =>
    requestAnimationFrame(() => {
      const k = keys.current.keyState;
      if (!k.overlay && !k.editor) scan.current?.focus();
    });
  const onScreenClick = (e: MouseEvent) => {
    if (e.detail === 0 || !(e.target instanceof Element)) return; // Enter or Space pressed a button
    if (e.target.closest('[aria-modal="true"], input, select, textarea')) return;
    afterPointer();
  };
  const onChooseCustomer = useCallback(
    (value: string) => {
      data.onChooseCustomer(value);
      if (byPointer.current) afterPointer();
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [data.onChooseCustomer],
  );

  // ---- the cart table ----
  const closeEditor = () => {
    setEditor(null);
    focusScan();
  };
  const commitEditor = (text: string) => {
    if (editor) setCart((c) => (editor.field === "qty" ? setQty(c, editor.row, text) : setDisc(c, editor.row, text)));
    closeEditor();
  };
  const selectedKode = cart.lines[cart.selected]?.kode;
  const editing = (l: CartLine, f: Editor["field"]) => editor !== null && editor.field === f && cart.lines[editor.row]?.kode === l.kode;
  const rowOf = (l: CartLine) => cart.lines.findIndex((x) => x.kode === l.kode);
  const short = useMemo(() => stockShort(cart.lines, data.stock), [cart.lines, data.stock]);
  const shortByKode = new Map(short.map((x) => [x.kode, x]));
  const columns: Column<CartLine>[] = [
    { head: "", class: "marker", cell: (l) => (l.kode === selectedKode ? ">" : "") },
    { head: "Kode", class: "num hl", cell: (l) => l.kode },
    {
      head: "Nama Produk",
      cell: (l) => {
        const over = shortByKode.get(l.kode);
        return (
          <>
            {l.nama}
            {over ? (
              <span class="stock-warn" data-testid="stock-warn" title={`Jumlah ${fmtNum(over.qty)} melebihi stok ${fmtNum(over.stok)}`}>
                <AlertTriangle size={12} /> Stok {fmtNum(over.stok)}
              </span>
            ) : null}
          </>
        );
      },
    },
    moneyColumn("Harga", (l) => l.harga, { rp: false, class: "narrow-hide" }),
    {
      head: "Qty",
      align: "right",
      class: "num hl qty",
      cell: (l) =>
        editing(l, "qty") ? (
          <CellEditor initial={l.qty} max={MAKS_QTY_BARIS} tooMuch={`Maks. ${fmtNum(MAKS_QTY_BARIS)}`} onCommit={commitEditor} onCancel={closeEditor} />
        ) : (
          <span data-testid="qty" onDblClick={() => setEditor({ row: rowOf(l), field: "qty" })}>
            {l.qty}
          </span>
        ),
    },
    { head: "Satuan", class: "narrow-hide", cell: (l) => l.satuan },
    {
      head: "Disc",
      align: "right",
      class: "num narrow-hide",
      cell: (l) => (editing(l, "disc") ? <CellEditor initial={l.disc} prefix="Rp" onCommit={commitEditor} onCancel={closeEditor} /> : fmtNum(l.disc)),
    },
    moneyColumn("Total", (l) => l.total, { rp: false, class: "hl" }),
  ];

  const ppnPct = Math.round(session.ppnRate * 100);

  return (
    <div
      class={`kasir ${overlay.kind !== "none" ? "covered" : ""} ${session.logoToko ? "with-logo" : ""}`}
      data-testid="kasir"
      onPointerDownCapture={() => {
        byPointer.current = true;
      }}
      onClick={onScreenClick}
    >
      <header class="k-head">
        <span class="screw" />
        <span class="screw" />
        <ShopMark size={28} />
        <span class="shop">{session.namaToko}</span>
        <button class="btn" title="Kembali ke Menu Utama (F10)" onClick={() => navigate("menu")}>
          <LayoutDashboard size={14} /> Menu
        </button>
        <span class="info">
          <span>
            Kasir: <b>{session.kasir}</b>
          </span>
          <span>
            Shift: <b class="amber">{session.shift}</b>
          </span>
          <span>
            No. Trx:{" "}
            <b class="num" data-testid="last-no">
              {checkout.lastNo}
            </b>
          </span>
        </span>
        {heldCarts.length > 0 ? (
          <button class="btn held" data-testid="held-button" onClick={() => setOverlay({ kind: "held" })}>
            ▸ {heldCarts.length} Transaksi Hold
          </button>
        ) : null}
        <div class="right">
          <span class={`status-dot ${mode === "desktop" ? "desktop" : "browser"}`} />
          <Clock />
        </div>
      </header>

      <section class={`k-readout ${data.paid ? "paid" : ""}`}>
        {session.logoToko ? <img class="logo" src={session.logoToko} alt="" /> : null}
        <div class="what">
          <div class="caption label">{data.paid ? "Pembayaran Berhasil" : "Total Akhir"}</div>
          <div class="meta">
            <span>
              {fmtNum(priced.itemCount)} Item · {fmtNum(cart.lines.length)} Baris
            </span>
            <span>Sudah Termasuk PPN {ppnPct}%</span>
          </div>
        </div>
        <div class="amount">
          <span class="rp">RP</span>
          <RollingDigits text={fmtNum(due)} />
        </div>
      </section>

      <section class="k-levels">
        <span class="label muted">Level Harga</span>
        {data.levels.length > 0 ? (
          data.levels.map((l) => (
            <button key={l.kode} class={`btn ${l.kode === data.level ? "on" : ""}`} data-level={l.kode} onClick={() => data.chooseLevel(l.kode)}>
              {l.nama}
            </button>
          ))
        ) : (
          <span class="amber num">{data.level}</span>
        )}
        <span class="sep" />
        <span class="label muted">Pelanggan</span>
        <CustomerSelect customers={data.customers} value={customer ? String(customer.id) : ""} onChoose={onChooseCustomer} />
        <span class="sep" />
        <span class="muted">{data.promotions.length} promosi dimuat</span>
        {customer ? (
          <span class="points" data-testid="points">
            Poin diperoleh: <span class="green num">{priced.poinMasuk}</span> · Saldo: <span class="num">{fmtNum(customer.poin)}</span>
          </span>
        ) : null}
      </section>

      <section class="k-scan">
        <Search size={18} />
        <input
          ref={scan}
          aria-label="Scan"
          data-testid="scan"
          autoComplete="off"
          spellcheck={false}
          placeholder="Ketik kode / nama produk / scan barcode...  (tips: 3*001234 untuk qty 3)"
        />
        <Barcode size={20} />
        <KeyCap k="F1" tone="amber" /> Cari
      </section>

      <section class="k-cart">
        <KeyTable
          class="cart"
          columns={columns}
          rows={cart.lines}
          rowKey={(l) => l.kode}
          index={cart.selected}
          onIndex={(i) => setCart((c) => select(c, i))}
          keyboard={false}
          emptyText={
            <>
              <div class="big">BELUM ADA ITEM</div>
              Pindai barcode atau tekan <KeyCap k="F3" tone="amber" /> untuk memilih produk dari katalog.
            </>
          }
        />
      </section>

      <footer class="k-hints">
        <KeyHints
          hints={[
            { k: "↑↓", label: "Navigasi" },
            { k: "Enter", label: "Edit Qty" },
            { k: "F2", label: "Disc" },
            { k: "Del", label: "Hapus" },
            { k: "F3", label: "Cari Produk" },
          ]}
        />
        <span class="right">
          <span>
            <span class={`dot ${printer.ready ? "" : "off"}`} /> <span data-testid="printer">Printer {printer.name} · {printer.state}</span>
          </span>
          <span class="build" data-testid="build">
            {mode === "desktop" ? "Mode Desktop" : "Mode Browser"}
          </span>
        </span>
      </footer>

      <section class="k-totals">
        <div>
          <span class="label">Total Item</span>
          <span class="num">{fmtNum(priced.itemCount)}</span>
        </div>
        <div>
          <span class="label">Subtotal</span>
          <span class="num">{fmtRp(priced.subtotal)}</span>
        </div>
        <div>
          <span class="label">Diskon</span>
          <span class={`num ${priced.diskon !== 0 ? "red" : ""}`}>{fmtRp(priced.diskon)}</span>
        </div>
        <div>
          <span class="label">PPN {ppnPct}%</span>
          <span class="num">{fmtRp(priced.ppn)}</span>
        </div>
      </section>

      <section class="k-actions">
        {METHODS.map((m, i) => (
          <button key={m} class={method === m ? "on" : ""} disabled={!hasLines} onClick={() => startPayment(m)}>
            <KeyCap k={`F${4 + i}`} />
            {m}
          </button>
        ))}
        <button disabled={!hasLines && heldCarts.length === 0} onClick={() => void hold()}>
          <KeyCap k="F7" />
          {heldCarts.length > 0 ? `HOLD (${heldCarts.length})` : "HOLD"}
        </button>
        <button class="danger" disabled={!hasLines} onClick={() => setOverlay({ kind: "cancel" })}>
          <KeyCap k="F8" tone="red" />
          BATAL
        </button>
        <button class="pay" disabled={!hasLines} onClick={() => startPayment(method || "TUNAI")}>
          <KeyCap k="F9" />
          BAYAR &amp; CETAK
        </button>
      </section>

      {overlay.kind === "search" ? (
        <PickerDialog<Product>
          title="F3 · Cari Produk"
          subtitle="Ketik kode, nama, atau barcode. Enter untuk menambahkan ke transaksi."
          placeholder="Ketik kode / nama produk / scan barcode..."
          initialText={overlay.query}
          search={(text) => api.SearchProducts(text)}
          columns={[
            { head: "Kode", class: "num", cell: (p) => p.kode },
            { head: "Nama Produk", cell: (p) => p.nama },
            moneyColumn("Harga", (p) => p.harga, { tone: "amber", bold: true }),
            { head: "Satuan", cell: (p) => p.satuan },
            { head: "Stok", align: "right", class: "num", cell: (p) => <span class={p.stok <= 10 ? "red" : ""}>{p.stok}</span> },
          ]}
          rowKey={(p) => p.kode}
          emptyText="Produk tidak ditemukan."
          noun="produk"
          pickLabel="Tambah"
          onPick={(p) => {
            closeOverlay();
            void data.add(p, 1);
          }}
          onClose={closeOverlay}
          entry={searchEntry}
          exact={(p, code) => p.kode === code || p.barcode === code}
        />
      ) : null}
      {overlay.kind === "held" ? <HeldList held={heldCarts} onPick={(id) => void resume(id)} onClose={closeOverlay} /> : null}
      {overlay.kind === "cancel" ? (
        <Confirm
          title="Batalkan Transaksi?"
          message={`Semua ${cart.lines.length} baris item akan dihapus dari meja kasir. Tindakan ini tidak dapat dibatalkan.`}
          confirmLabel="Ya, Batalkan"
          danger
          onConfirm={() => {
            show("error", "Transaksi dibatalkan");
            newTransaction();
          }}
          onClose={closeOverlay}
        />
      ) : null}
      {overlay.kind === "payment" && method !== "" ? (
        <PaymentDialog
          totalAkhir={priced.totalAkhir}
          method={method}
          onMethod={setMethod}
          customer={customer}
          poin={poinKeluar}
          onPoin={setPoin}
          onPay={pay}
          notice={checkout.checking}
          onClose={closeOverlay}
          dueDays={data.dueDays}
          short={short}
        />
      ) : null}
      {overlay.kind === "receipt" ? (
        <ReceiptOverlay sale={overlay.sale} shop={{ nama: session.namaToko, ...data.shop }} printer={printer} printing={checkout.printing} onNew={newTransaction} />
      ) : null}
      <ToastStack toasts={toasts} max={MAX_TOASTS} />
    </div>
  );
}
