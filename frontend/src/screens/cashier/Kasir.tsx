import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { Barcode, LayoutDashboard, Minus, Search, Square, X } from "lucide-preact";
import { app, bridgeMode, errorText } from "../../bridge";
import { Confirm } from "../../components/Confirm";
import { KeyCap } from "../../components/KeyCap";
import { Clock } from "../../components/PageHeader";
import { ShopMark } from "../../components/ShopMark";
import { ToastStack, useToasts } from "../../components/Toasts";
import { useAlive } from "../../components/hooks";
import { useFrame } from "../../frame";
import { fmtNum, fmtRp } from "../../format";
import {
  addProduct, bumpQty, EMPTY_CART, removeLine, reprice, restore, select, setDisc, setQty, type Cart, type CartLine,
} from "./cart";
import { HeldList, type HeldCart } from "./HeldList";
import { PaymentDialog, type Payment } from "./PaymentDialog";
import { amountDue, nowText, priceCart, redeemablePoints, type Promotion } from "./pricing";
import { ProductSearch, type FoundProduct } from "./ProductSearch";
import { ReceiptOverlay, type ReceiptSale } from "./Receipt";
import { RollingDigits } from "./RollingDigits";
import { saleRecord, type SaleRecord } from "./sale";
import { parseScan } from "./scan";
import { METHODS, type Method } from "./settlement";
import "./cashier.css";

interface Pelanggan {
  id: number;
  nama: string;
  poin: number;
  levelNama: string;
  diskonPersen: number;
  poinMultiplier: number;
  hargaLevelKode: string;
  aktif: number;
}

interface LevelHarga {
  kode: string;
  nama: string;
}

type Overlay =
  | { kind: "none" }
  | { kind: "search"; query: string }
  | { kind: "payment" }
  | { kind: "held" }
  | { kind: "cancel" }
  | { kind: "receipt"; sale: ReceiptSale };

interface Editor {
  row: number;
  field: "qty" | "disc";
}

const DEFAULT_PRINTER = "EPSON TM-T82";
const MIN_ROWS = 9;
const FKEYS = new Set(["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"]);

function isTextField(el: EventTarget | null): boolean {
  if (!(el instanceof HTMLElement)) return false;
  return el.tagName === "TEXTAREA" || el.tagName === "SELECT" || (el.tagName === "INPUT" && (el as HTMLInputElement).type !== "button");
}

// The inline quantity or discount editor: digits only, all selected on opening; Enter or leaving
// commits, Escape closes without change.
function CellEditor({ initial, prefix, onCommit, onCancel }: { initial: number; prefix?: string; onCommit: (text: string) => void; onCancel: () => void }) {
  const ref = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  useLayoutEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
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

export function Kasir() {
  const { session, navigate } = useFrame();
  const alive = useAlive();
  const { toasts, show } = useToasts();

  const [cart, setCart] = useState<Cart>(EMPTY_CART);
  const [editor, setEditor] = useState<Editor | null>(null);
  const [method, setMethod] = useState<Method | "">("");
  const [overlay, setOverlay] = useState<Overlay>({ kind: "none" });
  const [held, setHeld] = useState<HeldCart[]>([]);
  const [paid, setPaid] = useState(false);
  const [lastNo, setLastNo] = useState("—");
  const [level, setLevel] = useState("ECERAN");
  const [levels, setLevels] = useState<LevelHarga[]>([]);
  const [promos, setPromos] = useState<Promotion[]>([]);
  const [rupiahPerPoin, setRupiahPerPoin] = useState(10000);
  const [customer, setCustomer] = useState<Pelanggan | null>(null);
  const [customers, setCustomers] = useState<Pelanggan[]>([]);
  const [poin, setPoin] = useState(0);
  const [shop, setShop] = useState({ alamat: "", npwp: "" });
  // The receipt printer as the hint bar and the receipt show it: the one place that knows it.
  const [printer, setPrinter] = useState({ name: DEFAULT_PRINTER });

  const scan = useRef<HTMLInputElement>(null);
  const tableBody = useRef<HTMLTableSectionElement>(null);
  const levelRef = useRef(level);
  levelRef.current = level;
  const repricing = useRef(0);
  const mode = bridgeMode();

  const focusScan = useCallback(() => scan.current?.focus(), []);

  // ---- loads on open, in parallel; a failure leaves the default ----
  const loadHeld = useCallback(() => {
    app()
      .GetHeldTransactions()
      .then((r: HeldCart[] | null) => alive.current && setHeld(r ?? []))
      .catch(() => {});
  }, [alive]);
  const loadCustomers = useCallback(() => {
    return app()
      .ListPelanggan()
      .then((r: Pelanggan[] | null) => {
        if (!alive.current) return;
        const list = (r ?? []).filter((c) => c.aktif !== 0);
        setCustomers(list);
        // The chosen customer's balance and level as stored now.
        setCustomer((cur) => (cur ? list.find((c) => c.id === cur.id) ?? cur : cur));
      })
      .catch(() => {});
  }, [alive]);
  useEffect(() => {
    const a = app();
    loadHeld();
    loadCustomers();
    a.ListLevelHarga().then((r: LevelHarga[] | null) => alive.current && setLevels(r ?? [])).catch(() => {});
    a.ListPromosi().then((r: Promotion[] | null) => alive.current && setPromos(r ?? [])).catch(() => {});
    a.GetAturanPoin()
      .then((r: { rupiahPerPoin: number } | null) => {
        if (alive.current && r) setRupiahPerPoin(r.rupiahPerPoin);
      })
      .catch(() => {});
    Promise.all([a.GetSetting("alamat"), a.GetSetting("npwp")])
      .then(([alamat, npwp]: string[]) => alive.current && setShop({ alamat: alamat ?? "", npwp: npwp ?? "" }))
      .catch(() => {});
    a.GetSetting("printer")
      .then((name: string) => alive.current && setPrinter({ name: name?.trim() || DEFAULT_PRINTER }))
      .catch(() => {});
    focusScan();
  }, [alive, loadHeld, loadCustomers, focusScan]);

  // ---- pricing ----
  const priced = useMemo(
    () => priceCart(cart.lines, promos, customer, session.ppnRate, rupiahPerPoin, nowText(new Date())),
    [cart.lines, promos, customer, session.ppnRate, rupiahPerPoin],
  );
  const poinKeluar = redeemablePoints(poin, customer, priced.totalAkhir);
  const due = amountDue(priced.totalAkhir, poinKeluar);
  const hasLines = cart.lines.length > 0;

  const newTransaction = useCallback(() => {
    setCart(EMPTY_CART);
    setMethod("");
    setEditor(null);
    setPaid(false);
    setPoin(0);
    setOverlay({ kind: "none" });
    requestAnimationFrame(() => scan.current?.focus());
  }, []);

  // ---- adding ----
  const add = useCallback(
    async (p: FoundProduct, n: number) => {
      setPaid(false);
      let harga = p.harga;
      try {
        const r = await app().ResolvePrice(p.kode, levelRef.current);
        if (typeof r === "number" && r > 0) harga = r;
      } catch {
        // the product's own price stays
      }
      if (!alive.current) return;
      setCart((c) => addProduct(c, p, harga, n));
      show("success", `+ ${n} × ${p.nama}`);
    },
    [alive, show],
  );

  const submitScan = useCallback(
    async (text: string) => {
      const entry = parseScan(text);
      if (!entry) return;
      let found: FoundProduct | null;
      try {
        found = await app().FindExact(entry.code);
      } catch (e) {
        if (alive.current) show("error", errorText(e));
        return;
      }
      if (!alive.current) return;
      if (found) return add(found, entry.qty);
      let list: FoundProduct[] = [];
      try {
        list = (await app().SearchProducts(entry.code)) ?? [];
      } catch (e) {
        if (alive.current) show("error", errorText(e));
        return;
      }
      if (!alive.current) return;
      if (list.length === 1) return add(list[0], entry.qty);
      if (list.length > 1) setOverlay({ kind: "search", query: entry.code });
      else show("error", `Produk "${entry.code}" tidak ditemukan`);
    },
    [add, alive, show],
  );

  // ---- price level and customer ----
  const repriceFor = useCallback(
    async (code: string) => {
      const gen = ++repricing.current;
      const lines = cart.lines;
      const answers = await Promise.all(
        lines.map(async (l): Promise<[string, number]> => {
          try {
            const r = await app().ResolvePrice(l.kode, code);
            return [l.kode, typeof r === "number" ? r : 0];
          } catch {
            return [l.kode, 0];
          }
        }),
      );
      // A later change of level has its own answers coming.
      if (!alive.current || gen !== repricing.current) return;
      setCart((c) => reprice(c, new Map(answers)));
    },
    [cart.lines, alive],
  );

  const chooseLevel = (code: string) => {
    setLevel(code);
    levelRef.current = code;
    void repriceFor(code);
    show("info", `Level harga: ${code}`);
  };

  const chooseCustomer = (id: string) => {
    const c = customers.find((x) => String(x.id) === id) ?? null;
    setCustomer(c);
    if (c && c.hargaLevelKode.trim() !== "") {
      setLevel(c.hargaLevelKode);
      levelRef.current = c.hargaLevelKode;
      void repriceFor(c.hargaLevelKode);
    }
    show("info", `Pelanggan: ${c ? c.nama : "Umum"}`);
  };

  // ---- the record sent ----
  const record = (metode: string, pay?: Payment): SaleRecord =>
    saleRecord(
      { kasir: session.kasir, shift: session.shift, customer, lines: cart.lines, priced, poinKeluar, metode },
      pay,
    );

  // ---- hold, resume, cancel, pay ----
  const hold = async () => {
    if (!hasLines) {
      if (held.length > 0) setOverlay({ kind: "held" });
      else show("error", "Tidak ada transaksi untuk ditahan");
      return;
    }
    try {
      const id: string = await app().HoldTransaction(record(method));
      if (!alive.current) return;
      show("success", `Transaksi ditahan: ${id}`);
      loadHeld();
      newTransaction();
    } catch (e) {
      if (alive.current) show("error", errorText(e));
    }
  };

  const resume = async (id: string) => {
    let t: (HeldCart & { metode: string; pelangganId?: number | null }) | null;
    try {
      t = await app().ResumeTransaction(id);
    } catch (e) {
      if (alive.current) show("error", errorText(e));
      return;
    }
    if (!alive.current) return;
    loadHeld();
    if (t) {
      setCart(restore(t.items));
      setMethod((METHODS as readonly string[]).includes(t.metode) ? (t.metode as Method) : "");
      setPaid(false);
      setCustomer(customers.find((c) => c.id === t!.pelangganId) ?? null);
      show("success", `Lanjutkan ${id}`);
    }
    setOverlay({ kind: "none" });
    requestAnimationFrame(() => scan.current?.focus());
  };

  const startPayment = (m: Method) => {
    if (!hasLines) {
      show("error", "Keranjang masih kosong");
      return;
    }
    setMethod(m);
    setOverlay({ kind: "payment" });
  };

  const pay = async (p: Payment): Promise<boolean> => {
    const sent = record(method || "TUNAI", p);
    try {
      const done: SaleRecord = await app().PayAndPrint(sent);
      if (!alive.current) return true;
      setLastNo(done.no || done.id || "—");
      setPaid(true);
      setOverlay({ kind: "receipt", sale: done });
      if (sent.pelangganId !== null) void loadCustomers();
      return true;
    } catch (e) {
      if (alive.current) show("error", errorText(e));
      return false;
    }
  };

  // ---- keys ----
  const keyState = useRef({} as Record<string, any>);
  keyState.current = { overlay, editor, cart, method, hasLines, startPayment, hold, focusScan, show };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const k = keyState.current;
      if (FKEYS.has(e.key)) e.preventDefault();
      if (k.overlay.kind !== "none") return;
      const target = e.target;
      const inScan = target === scan.current;
      const scanText = scan.current?.value ?? "";
      const typing = isTextField(target) && !inScan;
      const c: Cart = k.cart;
      const line: CartLine | undefined = c.lines[c.selected];
      switch (e.key) {
        case "F1":
          k.focusScan();
          return;
        case "F2":
          if (line) setEditor({ row: c.selected, field: "disc" });
          return;
        case "F3":
          setOverlay({ kind: "search", query: "" });
          return;
        case "F4":
        case "F5":
        case "F6":
          k.startPayment(({ F4: "TUNAI", F5: "QRIS", F6: "DEBIT" } as const)[e.key]);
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
          setCart((x) => select(x, x.selected + (e.key === "ArrowDown" ? 1 : -1)));
          return;
        case "Delete":
          if ((inScan && scanText !== "") || typing || k.editor || !line) return;
          e.preventDefault();
          k.show("info", `Hapus ${line.nama}`);
          setCart((x) => removeLine(x, x.selected));
          return;
        case "Enter":
          if (inScan && scanText.trim() !== "") {
            e.preventDefault();
            scan.current!.value = "";
            void submitRef.current(scanText);
            return;
          }
          if (typing || !line) return;
          e.preventDefault();
          setEditor({ row: c.selected, field: "qty" });
          return;
        case "+":
        case "-":
          if (typing || (inScan && scanText !== "") || k.editor || !line) return;
          e.preventDefault();
          setCart((x) => bumpQty(x, x.selected, e.key === "+" ? 1 : -1));
          return;
        case "Escape":
          if (inScan) {
            scan.current!.value = "";
            return;
          }
          if (!typing) k.focusScan();
          return;
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  const submitRef = useRef(submitScan);
  submitRef.current = submitScan;

  // The selected row stays in view.
  useEffect(() => {
    tableBody.current?.querySelector("tr.sel")?.scrollIntoView({ block: "nearest" });
  }, [cart.selected, cart.lines.length]);

  const closeEditor = () => {
    setEditor(null);
    requestAnimationFrame(() => scan.current?.focus());
  };
  const commitEditor = (text: string) => {
    if (!editor) return;
    setCart((c) => (editor.field === "qty" ? setQty(c, editor.row, text) : setDisc(c, editor.row, text)));
    closeEditor();
  };

  const ppnPct = Math.round(session.ppnRate * 100);
  const fillers = Math.max(0, MIN_ROWS - cart.lines.length);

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
            No. Trx: <b class="num" data-testid="last-no">{lastNo}</b>
          </span>
        </span>
        {held.length > 0 ? (
          <button class="btn held" data-testid="held-button" onClick={() => setOverlay({ kind: "held" })}>
            ▸ {held.length} Transaksi Hold
          </button>
        ) : null}
        <div class="right">
          <span class={`status-dot ${mode === "desktop" ? "desktop" : "browser"}`} title={mode === "desktop" ? "Desktop" : "Browser"} />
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
            <span data-testid="counts">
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
        {levels.length > 0 ? (
          levels.map((l) => (
            <button key={l.kode} class={`btn ${l.kode === level ? "on" : ""}`} data-level={l.kode} onClick={() => chooseLevel(l.kode)}>
              {l.nama}
            </button>
          ))
        ) : (
          <span class="amber num">{level}</span>
        )}
        <span class="sep" />
        <span class="label muted">Pelanggan</span>
        <select class="input" aria-label="Pelanggan" value={customer ? String(customer.id) : ""} onChange={(e) => chooseCustomer(e.currentTarget.value)}>
          <option value="">Umum</option>
          {customers.map((c) => (
            <option key={c.id} value={String(c.id)}>
              {c.nama} · {c.levelNama}
            </option>
          ))}
        </select>
        <span class="sep" />
        <span class="muted">{promos.length} promosi dimuat</span>
        <span class="points">
          Poin diperoleh: <span class="green num">{priced.poinMasuk}</span>
          {customer ? <> · Saldo: <span class="num">{fmtNum(customer.poin)}</span></> : null}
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
        <table>
          <colgroup>
            <col style="width:28px" />
            <col style="width:16%" />
            <col />
            <col class="narrow-hide" style="width:12%" />
            <col style="width:9%" />
            <col class="narrow-hide" style="width:8%" />
            <col class="narrow-hide" style="width:12%" />
            <col style="width:13%" />
          </colgroup>
          <thead>
            <tr>
              <th />
              <th>Kode</th>
              <th>Nama Produk</th>
              <th class="right narrow-hide">Harga</th>
              <th class="right">Qty</th>
              <th class="narrow-hide">Satuan</th>
              <th class="right narrow-hide">Disc</th>
              <th class="right">Total</th>
            </tr>
          </thead>
          <tbody ref={tableBody}>
            {cart.lines.length === 0 ? (
              <tr class="empty-cart">
                <td colSpan={8}>
                  <div class="big">BELUM ADA ITEM</div>
                  Pindai barcode atau tekan <KeyCap k="F3" tone="amber" /> untuk memilih produk dari katalog.
                </td>
              </tr>
            ) : (
              cart.lines.map((l, i) => {
                const sel = i === cart.selected;
                const ed = editor && editor.row === i ? editor.field : null;
                return (
                  <tr key={l.kode} class={sel ? "sel" : ""} data-kode={l.kode} onClick={() => setCart((c) => select(c, i))}>
                    <td class="marker">{sel ? ">" : ""}</td>
                    <td class="num hl">{l.kode}</td>
                    <td>{l.nama}</td>
                    <td class="right num narrow-hide">{fmtNum(l.harga)}</td>
                    <td class="right num hl" data-testid="qty" onDblClick={() => setEditor({ row: i, field: "qty" })}>
                      {ed === "qty" ? <CellEditor initial={l.qty} onCommit={commitEditor} onCancel={closeEditor} /> : l.qty}
                    </td>
                    <td class="narrow-hide">{l.satuan}</td>
                    <td class="right num narrow-hide">
                      {ed === "disc" ? <CellEditor initial={l.disc} prefix="Rp" onCommit={commitEditor} onCancel={closeEditor} /> : fmtNum(l.disc)}
                    </td>
                    <td class="right num hl">{fmtNum(l.total)}</td>
                  </tr>
                );
              })
            )}
            {cart.lines.length > 0
              ? Array.from({ length: fillers }, (_, i) => (
                  <tr key={`fill-${i}`} class="filler" aria-hidden="true">
                    <td colSpan={8} />
                  </tr>
                ))
              : null}
          </tbody>
        </table>
      </section>

      <footer class="k-hints">
        <span><KeyCap k="↑↓" /> Navigasi</span>
        <span><KeyCap k="Enter" /> Edit Qty</span>
        <span><KeyCap k="F2" /> Disc</span>
        <span><KeyCap k="Del" /> Hapus</span>
        <span><KeyCap k="F3" /> Cari Produk</span>
        <span class="right">
          <span>
            <span class="dot" /> <span data-testid="printer">Printer {printer.name} · Siap</span>
          </span>
          <span class="build" data-testid="build">{mode === "desktop" ? "Mode Desktop" : "Mode Browser"}</span>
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
        <button disabled={!hasLines && held.length === 0} onClick={() => void hold()}>
          <KeyCap k="F7" />
          {held.length > 0 ? `HOLD (${held.length})` : "HOLD"}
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
        <ProductSearch
          initial={overlay.query}
          onPick={(p) => {
            setOverlay({ kind: "none" });
            void add(p, 1);
            requestAnimationFrame(() => scan.current?.focus());
          }}
          onClose={() => {
            setOverlay({ kind: "none" });
            requestAnimationFrame(() => scan.current?.focus());
          }}
        />
      ) : null}
      {overlay.kind === "held" ? (
        <HeldList
          held={held}
          onPick={(id) => void resume(id)}
          onClose={() => {
            setOverlay({ kind: "none" });
            requestAnimationFrame(() => scan.current?.focus());
          }}
        />
      ) : null}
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
          onClose={() => {
            setOverlay({ kind: "none" });
            requestAnimationFrame(() => scan.current?.focus());
          }}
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
          onClose={() => {
            setOverlay({ kind: "none" });
            requestAnimationFrame(() => scan.current?.focus());
          }}
        />
      ) : null}
      {overlay.kind === "receipt" ? (
        <ReceiptOverlay
          sale={overlay.sale}
          shop={{ nama: session.namaToko, alamat: shop.alamat, npwp: shop.npwp }}
          onNew={newTransaction}
        />
      ) : null}
      <ToastStack toasts={toasts} />
    </div>
  );
}
