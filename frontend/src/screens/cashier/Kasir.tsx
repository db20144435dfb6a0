import { memo } from "preact/compat";
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { Barcode, LayoutDashboard, Minus, Search, Square, X } from "lucide-preact";
import { api, errorText, type Pelanggan, type Product, type Transaction } from "../../api";
import { bridgeMode } from "../../bridge";
import { Confirm } from "../../components/Confirm";
import { useFocusOnOpen } from "../../components/focus";
import { KeyCap } from "../../components/KeyCap";
import { KeyHints } from "../../components/KeyHints";
import { KeyTable } from "../../components/KeyTable";
import type { Column } from "../../components/ListScreen";
import { moneyColumn } from "../../components/MoneyCell";
import { Clock } from "../../components/PageHeader";
import { PickerDialog } from "../../components/PickerDialog";
import { ShopMark } from "../../components/ShopMark";
import { ToastStack, useToasts } from "../../components/Toasts";
import { useLoad } from "../../components/useLoad";
import { useFrame } from "../../frame";
import { fmtNum, fmtRp } from "../../format";
import {
  addProduct, bumpQty, EMPTY_CART, removeLine, reprice, restore, select, setDisc, setQty, type Cart, type CartLine,
} from "./cart";
import { HeldList } from "./HeldList";
import { PaymentDialog, type Payment } from "./PaymentDialog";
import { amountDue, nowText, priceCart, redeemablePoints } from "./pricing";
import { printerView, type PrintState } from "./printer";
import { ReceiptOverlay } from "./Receipt";
import { RollingDigits } from "./RollingDigits";
import { requestKeys, saleRecord } from "./sale";
import { parseScan } from "./scan";
import { METHODS, type Method } from "./settlement";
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

const DEFAULT_RUPIAH_PER_POIN = 10000;
const FKEYS = new Set(["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"]);
const FKEY_METHOD: Record<string, Method> = { F4: "TUNAI", F5: "QRIS", F6: "DEBIT" };

function isTextField(el: EventTarget | null): boolean {
  return el instanceof HTMLElement && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.tagName === "SELECT");
}

// The inline quantity or discount editor: digits only, all selected on opening; Enter or leaving
// commits, Escape closes without change.
function CellEditor({ initial, prefix, onCommit, onCancel }: { initial: number; prefix?: string; onCommit: (text: string) => void; onCancel: () => void }) {
  const ref = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  useFocusOnOpen(ref, true);
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit) onCommit(ref.current?.value ?? "");
    else onCancel();
  };
  return (
    <span class="editor-wrap">
      {prefix ? <span class="rp">{prefix}</span> : null}
      <input
        ref={ref}
        class="editor"
        inputMode="numeric"
        aria-label={prefix ? "Diskon baris" : "Jumlah"}
        defaultValue={String(initial)}
        onInput={(e) => {
          const el = e.currentTarget;
          const d = el.value.replace(/\D/g, "");
          if (d !== el.value) el.value = d;
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") finish(true);
          else if (e.key === "Escape") finish(false);
          else return;
          e.preventDefault();
          e.stopPropagation();
        }}
        onBlur={() => finish(true)}
      />
    </span>
  );
}

// The customer choice. A shop may have thousands of customers: the list is drawn again only when it
// or the choice changes, not with every line scanned into the cart.
const CustomerSelect = memo(function CustomerSelect({ customers, value, onChoose }: { customers: Pelanggan[]; value: string; onChoose: (value: string) => void }) {
  return (
    <select class="input" aria-label="Pelanggan" value={value} onChange={(e) => onChoose(e.currentTarget.value)}>
      <option value="">Umum</option>
      {customers.map((c) => (
        <option key={c.id} value={String(c.id)}>
          {c.nama} · {c.levelNama}
        </option>
      ))}
    </select>
  );
});

export function Kasir() {
  const { session, navigate } = useFrame();
  const { toasts, show, dismiss } = useToasts();
  const alive = useRef(true);
  // The key of the payment being confirmed, kept while the same confirmation is tried again.
  const saleKeys = useRef(requestKeys());
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  // Loaded on opening, in parallel; a failed load leaves the default.
  const held = useLoad(() => api.GetHeldTransactions(), []);
  const levels = useLoad(() => api.ListLevelHarga(), []);
  const promos = useLoad(() => api.ListPromosi(), []);
  const rule = useLoad(() => api.GetAturanPoin(), []);
  const customerList = useLoad(() => api.ListPelanggan(), []);
  const settings = useLoad(() => Promise.all([api.GetSetting("alamat"), api.GetSetting("npwp"), api.GetSetting("printer_otomatis")]), []);
  const printerStatus = useLoad(() => api.StatusPrinter(), []);

  const [cart, setCart] = useState<Cart>(EMPTY_CART);
  const [editor, setEditor] = useState<Editor | null>(null);
  const [method, setMethod] = useState<Method | "">("");
  const [overlay, setOverlay] = useState<Overlay>({ kind: "none" });
  const [paid, setPaid] = useState(false);
  const [lastNo, setLastNo] = useState("—");
  const [level, setLevel] = useState("ECERAN");
  const [customerId, setCustomerId] = useState<number | null>(null);
  const [poin, setPoin] = useState(0);
  const [printing, setPrinting] = useState<PrintState>("off");

  const heldCarts = held.data ?? [];
  const promotions = useMemo(() => promos.data ?? [], [promos.data]);
  const customers = useMemo(() => (customerList.data ?? []).filter((c) => c.aktif !== 0), [customerList.data]);
  // The chosen customer as last loaded (balance and level included).
  const customer = customers.find((c) => c.id === customerId) ?? null;
  const rupiahPerPoin = rule.data?.rupiahPerPoin ?? DEFAULT_RUPIAH_PER_POIN;
  const [alamat, npwp, autoPrint] = settings.data ?? ["", "", ""];
  // The receipt printer as the hint bar and the receipt show it: the one place that knows it.
  const printer = printerView(printerStatus.data, autoPrint);
  const mode = bridgeMode();

  const scan = useRef<HTMLInputElement>(null);
  const levelRef = useRef(level);
  levelRef.current = level;
  const repricing = useRef(0);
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

  // ---- pricing ----
  const priced = useMemo(
    () => priceCart(cart.lines, promotions, customer, session.ppnRate, rupiahPerPoin, nowText(new Date())),
    [cart.lines, promotions, customer, session.ppnRate, rupiahPerPoin],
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
  }, [closeOverlay]);

  // ---- adding ----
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
    [show],
  );

  const submitScan = async (text: string) => {
    const entry = parseScan(text);
    if (!entry) return;
    try {
      const found = await api.FindExact(entry.code);
      if (found) return await add(found, entry.qty);
      const list = (await api.SearchProducts(entry.code)) ?? [];
      if (!alive.current) return;
      const [only] = list;
      if (list.length === 1 && only) await add(only, entry.qty);
      else if (list.length > 1) setOverlay({ kind: "search", query: entry.code });
      else show("error", `Produk "${entry.code}" tidak ditemukan`);
    } catch (e) {
      if (alive.current) show("error", errorText(e));
    }
  };

  // ---- price level and customer ----
  // Every line's price at the level; the prices go in when all answers are there, unless another
  // level was chosen meanwhile.
  const repriceAt = async (code: string) => {
    const gen = ++repricing.current;
    const answers = await Promise.all(
      cart.lines.map(async (l): Promise<[string, number]> => {
        try {
          return [l.kode, await api.ResolvePrice(l.kode, code)];
        } catch {
          return [l.kode, 0];
        }
      }),
    );
    if (alive.current && gen === repricing.current) setCart((c) => reprice(c, new Map(answers)));
  };

  const chooseLevel = (code: string) => {
    setLevel(code);
    levelRef.current = code;
    void repriceAt(code);
    show("info", `Level harga: ${code}`);
  };

  const chooseCustomer = (value: string) => {
    const c = customers.find((x) => String(x.id) === value) ?? null;
    setCustomerId(c ? c.id : null);
    if (c && c.hargaLevelKode.trim() !== "") {
      setLevel(c.hargaLevelKode);
      levelRef.current = c.hargaLevelKode;
      void repriceAt(c.hargaLevelKode);
    }
    show("info", `Pelanggan: ${c ? c.nama : "Umum"}`);
  };

  const chooseCustomerRef = useRef(chooseCustomer);
  chooseCustomerRef.current = chooseCustomer;
  const onChooseCustomer = useCallback((value: string) => chooseCustomerRef.current(value), []);

  // ---- the record sent ----
  const record = (metode: string, pay?: Payment): Transaction =>
    saleRecord({ kasir: session.kasir, shift: session.shift, customer, lines: cart.lines, priced, poinKeluar, metode }, pay);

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
      held.reload();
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
    held.reload();
    if (t) {
      const from = t;
      setCart(restore(from.items));
      setMethod(METHODS.find((m) => m === from.metode) ?? "");
      setPaid(false);
      setCustomerId(customers.find((c) => c.id === from.pelangganId)?.id ?? null);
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

  // Prints a stored sale's receipt in the background; a failure leaves the sale done and offers to
  // print it again.
  const printReceipt = async (id: string) => {
    setPrinting("printing");
    try {
      await api.CetakStruk(id, false);
      if (alive.current) setPrinting("done");
    } catch (e) {
      if (!alive.current) return;
      setPrinting("failed");
      show("error", `Struk tidak tercetak: ${errorText(e)}`, { label: "Cetak Ulang", run: () => void printReceipt(id) });
    } finally {
      if (alive.current) printerStatus.reload();
    }
  };

  const pay = async (p: Payment): Promise<boolean> => {
    const sent = record(method || "TUNAI", p);
    try {
      const done = await api.PayAndPrint({ ...sent, kunciPermintaan: saleKeys.current.keyFor(sent) });
      saleKeys.current.done();
      if (!alive.current) return true;
      setLastNo(done.no || done.id || "—");
      setPaid(true);
      setOverlay({ kind: "receipt", sale: done });
      if (printer.autoPrint) void printReceipt(done.id);
      else setPrinting("off");
      // The customer's balance as the sale left it.
      if (sent.pelangganId !== undefined) customerList.reload();
      return true;
    } catch (e) {
      if (alive.current) show("error", errorText(e));
      return false;
    }
  };

  // ---- keys (only while nothing covers the screen) ----
  const keys = useRef({ overlay, editor, cart, method, hasLines, startPayment, hold, submitScan, show });
  keys.current = { overlay, editor, cart, method, hasLines, startPayment, hold, submitScan, show };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const k = keys.current;
      if (FKEYS.has(e.key)) e.preventDefault();
      if (k.overlay.kind !== "none") return;
      const field = scan.current;
      const inScan = field !== null && e.target === field;
      const scanText = field?.value ?? "";
      const typing = isTextField(e.target) && !inScan;
      const line: CartLine | undefined = k.cart.lines[k.cart.selected];
      const method = FKEY_METHOD[e.key];
      if (method) {
        k.startPayment(method);
        return;
      }
      switch (e.key) {
        case "F1":
          field?.focus();
          return;
        case "F2":
          if (line) setEditor({ row: k.cart.selected, field: "disc" });
          return;
        case "F3":
          setOverlay({ kind: "search", query: "" });
          return;
        case "F7":
          void k.hold();
          return;
        case "F8":
          if (k.hasLines) setOverlay({ kind: "cancel" });
          return;
        case "F9":
          k.startPayment(k.method || "TUNAI");
          return;
        case "ArrowDown":
        case "ArrowUp":
          if (k.editor || typing) return;
          e.preventDefault();
          setCart((c) => select(c, c.selected + (e.key === "ArrowDown" ? 1 : -1)));
          return;
        case "Delete":
          if ((inScan && scanText !== "") || typing || k.editor || !line) return;
          e.preventDefault();
          k.show("info", `Hapus ${line.nama}`);
          setCart((c) => removeLine(c, c.selected));
          return;
        case "Enter":
          if (inScan && scanText.trim() !== "") {
            e.preventDefault();
            field.value = "";
            void k.submitScan(scanText);
            return;
          }
          if (typing || !line) return;
          e.preventDefault();
          setEditor({ row: k.cart.selected, field: "qty" });
          return;
        case "+":
        case "-":
          if (typing || (inScan && scanText !== "") || k.editor || !line) return;
          e.preventDefault();
          setCart((c) => bumpQty(c, c.selected, e.key === "+" ? 1 : -1));
          return;
        case "Escape":
          if (inScan) field.value = "";
          else if (!typing) field?.focus();
          return;
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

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
  const columns: Column<CartLine>[] = [
    { head: "", class: "marker", cell: (l) => (l.kode === selectedKode ? ">" : "") },
    { head: "Kode", class: "num hl", cell: (l) => l.kode },
    { head: "Nama Produk", cell: (l) => l.nama },
    moneyColumn("Harga", (l) => l.harga, { rp: false, class: "narrow-hide" }),
    {
      head: "Qty",
      align: "right",
      class: "num hl qty",
      cell: (l) =>
        editing(l, "qty") ? (
          <CellEditor initial={l.qty} onCommit={commitEditor} onCancel={closeEditor} />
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
    <div class="kasir" data-testid="kasir">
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
              {lastNo}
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
          <span class="win" aria-hidden="true">
            <Minus size={13} />
            <Square size={11} />
            <X size={13} />
          </span>
        </div>
      </header>

      <section class={`k-readout ${paid ? "paid" : ""}`}>
        {session.logoToko ? <img class="logo" src={session.logoToko} alt="" /> : null}
        <div>
          <div class="caption label">{paid ? "Pembayaran Berhasil" : "Total Akhir"}</div>
          <div class="meta">
            <span>
              {priced.itemCount} Item · {cart.lines.length} Baris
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
        {levels.data && levels.data.length > 0 ? (
          levels.data.map((l) => (
            <button key={l.kode} class={`btn ${l.kode === level ? "on" : ""}`} data-level={l.kode} onClick={() => chooseLevel(l.kode)}>
              {l.nama}
            </button>
          ))
        ) : (
          <span class="amber num">{level}</span>
        )}
        <span class="sep" />
        <span class="label muted">Pelanggan</span>
        <CustomerSelect customers={customers} value={customer ? String(customer.id) : ""} onChoose={onChooseCustomer} />
        <span class="sep" />
        <span class="muted">{promotions.length} promosi dimuat</span>
        <span class="points">
          Poin diperoleh: <span class="green num">{priced.poinMasuk}</span>
          {customer ? (
            <>
              {" "}
              · Saldo: <span class="num">{fmtNum(customer.poin)}</span>
            </>
          ) : null}
        </span>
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
          <span class="num">{priced.itemCount}</span>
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
            void add(p, 1);
          }}
          onClose={closeOverlay}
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
          onClose={closeOverlay}
        />
      ) : null}
      {overlay.kind === "receipt" ? (
        <ReceiptOverlay sale={overlay.sale} shop={{ nama: session.namaToko, alamat, npwp }} printer={printer} printing={printing} onNew={newTransaction} />
      ) : null}
      <ToastStack toasts={toasts} onDismiss={dismiss} />
    </div>
  );
}
