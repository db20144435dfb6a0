import { useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { AlertTriangle, Banknote, CreditCard, LoaderCircle, QrCode } from "lucide-preact";
import { DateField } from "../../components/DateField";
import { KeyCap } from "../../components/KeyCap";
import { KeyHints } from "../../components/KeyHints";
import { focusNow } from "../../components/focus";
import { Modal } from "../../components/Modal";
import { KEMBALIAN_WAJAR, RUPIAH_PER_POIN_DITUKAR } from "../../api";
import { fmtNum, fmtRp } from "../../format";
import { addDays, isoDate } from "../../components/tanggal";
import type { StockShort } from "./cart";
import { qrisPattern } from "./patterns";
import { amountDue, redeemablePoints, type PricingCustomer } from "./pricing";
import {
  canConfirm, changeAmount, digitsValue, implausibleCash, initialAmount, METHODS, paidAmount, QUICK_CASH, typesAmount, type Method, type Settlement,
  type Terms,
} from "./settlement";

export interface Payment {
  bayar: number;
  kembali: number;
  caraBayar: Terms;
  jatuhTempo: string;
}

export interface PaymentDialogProps {
  totalAkhir: number;
  method: Method;
  onMethod: (m: Method) => void;
  customer: PricingCustomer | null;
  poin: number;
  onPoin: (n: number) => void;
  // Runs the checkout; resolves true when the sale is stored (the screen then shows the receipt).
  onPay: (p: Payment) => Promise<boolean>;
  // Shown while the checkout is still finding out what became of the payment.
  notice?: string | null;
  onClose: () => void;
  // A credit sale falls due this many days from today unless the cashier types another date.
  dueDays: number;
  // Lines sold beyond the stock the program knows of (the sale is still allowed).
  short: StockShort[];
}

const METHOD_ICON = { TUNAI: Banknote, QRIS: QrCode, DEBIT: CreditCard } as const;
const METHOD_KEY = { TUNAI: "F4", QRIS: "F5", DEBIT: "F6" } as const;
const KEY_METHOD: Record<string, Method> = { F4: "TUNAI", F5: "QRIS", F6: "DEBIT" };

function QrisSquare({ amount }: { amount: number }) {
  const grid = useMemo(() => qrisPattern(amount), [amount]);
  const n = grid.length;
  return (
    <svg class="qris" width="210" height="210" viewBox={`-1 -1 ${n + 2} ${n + 2}`} shape-rendering="crispEdges" data-testid="qris">
      <rect x="-1" y="-1" width={n + 2} height={n + 2} fill="#fff" />
      {grid.flatMap((row, r) => row.map((dark, c) => (dark ? <rect key={`${r}-${c}`} x={c} y={r} width="1" height="1" fill="#000" /> : null)))}
    </svg>
  );
}

// The payment dialog: method, settlement, points to redeem, amount received or down payment, and
// the confirmation. One confirmation makes at most one sale: while the checkout runs every further
// confirmation (button, Enter, F9) is ignored, and after it succeeded the dialog stays deaf until
// the receipt replaces it.
export function PaymentDialog(p: PaymentDialogProps) {
  const [terms, setTerms] = useState<Terms>("TUNAI");
  const due = amountDue(p.totalAkhir, p.poin);
  const [amount, setAmount] = useState<number | null>(() => initialAmount(p.method, "TUNAI", due));
  const [dueDate, setDueDate] = useState("");
  const today = isoDate(new Date());
  const [busy, setBusy] = useState(false);
  const paying = useRef(false);
  const amountField = useRef<HTMLInputElement>(null);

  // The amount starts over whenever the method, the settlement or the amount due changes. The
  // amount field takes the focus on opening and after a change of method or settlement; not after
  // a change of the points, which would take the cashier out of the points field mid-number. The
  // start-over runs as the change is drawn, before the next key: a deferred one could wipe an
  // amount typed right after choosing the settlement.
  const first = useRef(true);
  useLayoutEffect(() => {
    if (first.current) first.current = false;
    else setAmount(initialAmount(p.method, terms, due));
  }, [p.method, terms, due]);
  useLayoutEffect(() => focusNow(amountField.current, true), [p.method, terms]);
  // Credit starts with the shop's usual due date.
  const chooseTerms = (t: Terms) => {
    if (t === "KREDIT" && terms !== "KREDIT") setDueDate(addDays(today, p.dueDays));
    setTerms(t);
  };

  const s: Settlement = { method: p.method, terms, amount, dueDate, due, hasCustomer: p.customer !== null };
  const allowed = canConfirm(s);

  const confirm = async () => {
    if (paying.current || !canConfirm(s)) return;
    paying.current = true;
    setBusy(true);
    const ok = await p.onPay({ bayar: paidAmount(s), kembali: changeAmount(s), caraBayar: terms, jatuhTempo: terms === "KREDIT" ? dueDate : "" });
    if (ok) return; // the receipt takes over; this dialog is on its way out and stays deaf
    paying.current = false;
    setBusy(false);
  };

  const keys = useRef({ confirm, onMethod: p.onMethod });
  keys.current = { confirm, onMethod: p.onMethod };
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const m = KEY_METHOD[e.key];
      const target = e.target as HTMLElement | null;
      if (m) {
        if (!paying.current) keys.current.onMethod(m);
      } else if (e.key === "F9" || (e.key === "Enter" && target?.tagName !== "BUTTON")) {
        void keys.current.confirm();
      } else {
        return;
      }
      e.preventDefault();
      e.stopImmediatePropagation();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  const close = () => {
    if (!paying.current) p.onClose();
  };
  const typed = typesAmount(p.method, terms);
  const kurang = amount !== null && amount < due ? due - amount : 0;

  return (
    <Modal
      title={`Pembayaran · ${p.method}`}
      subtitle="Pilih metode & masukkan jumlah bayar, lalu Enter / F9 untuk cetak struk."
      onClose={close}
      footer={
        <>
          <button class="btn" onClick={close} disabled={busy}>
            Batal (Esc)
          </button>
          <button class="btn primary" data-testid="pay-confirm" disabled={!allowed || busy} onClick={() => void confirm()}>
            {busy ? <LoaderCircle size={14} class="spin" /> : null}
            {busy ? "Memproses…" : "Konfirmasi & Cetak Struk"}
          </button>
        </>
      }
    >
      <div class="pay" aria-busy={busy}>
        <div class="pay-methods">
          {METHODS.map((m) => {
            const Icon = METHOD_ICON[m];
            return (
              <button key={m} class={`pay-method ${m === p.method ? "on" : ""}`} disabled={busy} onClick={() => p.onMethod(m)}>
                <Icon size={18} />
                <span class="label">{m}</span>
                <KeyCap k={METHOD_KEY[m]} tone={m === p.method ? "amber" : "neutral"} />
              </button>
            );
          })}
        </div>

        {p.notice ? (
          <div class="pay-warn" role="status" data-testid="pay-notice">
            {p.notice}
          </div>
        ) : null}
        <div class="pay-due">
          <span class="label muted">Total Tagihan</span>
          <span class="num amber" data-testid="pay-due">
            {fmtRp(due)}
          </span>
        </div>

        <div class="pay-terms">
          <button class={`btn ${terms === "TUNAI" ? "on" : ""}`} disabled={busy} onClick={() => chooseTerms("TUNAI")}>
            Tunai · Lunas
          </button>
          <button class={`btn ${terms === "KREDIT" ? "on" : ""}`} disabled={busy} onClick={() => chooseTerms("KREDIT")}>
            Kredit · Bon
          </button>
        </div>
        {terms === "KREDIT" && !p.customer ? <div class="pay-warn">Pilih pelanggan terdaftar dulu — bon tidak bisa atas nama Umum</div> : null}

        <div class="pay-points">
          <span>
            Tukar Poin <span class="muted">(1 poin = {fmtRp(RUPIAH_PER_POIN_DITUKAR)})</span>
          </span>
          <span class="green">Tersedia: {fmtNum(p.customer?.poin ?? 0)}</span>
          <input
            class="input num"
            aria-label="Poin ditukar"
            inputMode="numeric"
            disabled={busy || !p.customer}
            value={p.poin > 0 ? String(p.poin) : ""}
            onInput={(e) => {
              const el = e.currentTarget;
              const n = redeemablePoints(digitsValue(el.value) ?? 0, p.customer, p.totalAkhir);
              el.value = n > 0 ? String(n) : "";
              p.onPoin(n);
            }}
          />
        </div>

        {typed ? (
          <label class="pay-amount">
            <span class="label muted">{terms === "KREDIT" ? "DP (Uang Muka, boleh 0)" : "Uang Diterima"}</span>
            <span class="pay-field">
              <span class="rp">Rp</span>
              <input
                ref={amountField}
                class="num"
                aria-label={terms === "KREDIT" ? "DP" : "Uang Diterima"}
                inputMode="numeric"
                disabled={busy}
                value={amount === null ? "" : fmtNum(amount)}
                onInput={(e) => {
                  const el = e.currentTarget;
                  const v = digitsValue(el.value);
                  el.value = v === null ? "" : fmtNum(v);
                  setAmount(v);
                }}
              />
            </span>
          </label>
        ) : null}

        {p.method === "TUNAI" && terms === "TUNAI" ? (
          <>
            <div class="pay-quick">
              <button class="btn" disabled={busy} onClick={() => setAmount(due)}>
                Uang Pas
              </button>
              {QUICK_CASH.map((q) => (
                <button key={q} class="btn" disabled={busy} onClick={() => setAmount(due + q)}>
                  +{fmtNum(q)}
                </button>
              ))}
            </div>
            {kurang > 0 ? (
              <>
                <div class="pay-box red">
                  <span class="label">Kurang</span>
                  <span class="num">{fmtRp(kurang)}</span>
                </div>
                <div class="pay-warn">Uang diterima kurang dari tagihan</div>
              </>
            ) : implausibleCash(s) ? (
              <div class="pay-warn" role="alert" data-testid="pay-implausible">
                Uang diterima tidak wajar: {fmtRp(amount ?? 0)} — kembalian lebih dari {fmtRp(KEMBALIAN_WAJAR)}
              </div>
            ) : (
              <div class="pay-box green">
                <span class="label">Kembalian</span>
                <span class="num" data-testid="pay-change">
                  {fmtRp(changeAmount(s))}
                </span>
              </div>
            )}
          </>
        ) : null}

        {terms === "KREDIT" ? (
          <>
            <label class="pay-date">
              <span class="label muted">Jatuh Tempo *</span>
              <DateField label="Jatuh Tempo" value={dueDate} min={today} disabled={busy} onChange={setDueDate} />
            </label>
            <div class="pay-box red">
              <span class="label">Sisa Piutang</span>
              <span class="num">{fmtRp(Math.max(0, due - (amount ?? 0)))}</span>
            </div>
            {(amount ?? 0) > due ? <div class="pay-warn">DP tidak boleh melebihi total</div> : null}
          </>
        ) : null}

        {p.method === "QRIS" ? (
          <div class="pay-qris">
            <QrisSquare amount={due} />
            <div class="muted">Scan oleh pelanggan · Berlaku 04:59</div>
            <div class="waiting">
              <span class="pulse" /> Menunggu konfirmasi server…
            </div>
          </div>
        ) : null}

        {p.method === "DEBIT" ? (
          <div class="pay-debit">
            <div class="card-pic">
              <span class="chip" />
              <span class="num">**** **** **** 4417</span>
            </div>
            <div class="muted">Tempelkan / Gesek Kartu pada EDC</div>
            <div class="sweep">
              <i />
            </div>
          </div>
        ) : null}

        {p.short.length > 0 ? (
          <div class="pay-stock" data-testid="pay-stock">
            <AlertTriangle size={14} />
            <span>
              Stok kurang (penjualan tetap boleh):{" "}
              {p.short.map((x, i) => (
                <span key={x.kode}>
                  {i > 0 ? ", " : ""}
                  {x.nama} {fmtNum(x.qty)} dari stok {fmtNum(x.stok)}
                </span>
              ))}
            </span>
          </div>
        ) : null}

        <KeyHints
          hints={[
            { k: "Enter", label: "/", tone: "amber" },
            { k: "F9", label: "Bayar", tone: "amber" },
            { k: "Esc", label: "Batal" },
          ]}
        />
      </div>
    </Modal>
  );
}
