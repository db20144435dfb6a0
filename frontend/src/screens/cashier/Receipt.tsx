import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { CheckCircle2 } from "lucide-preact";
import type { Transaction } from "../../api";
import { useTabTrap } from "../../components/focus";
import { fmtNum } from "../../format";
import { barPattern } from "./patterns";
import counterPhoto from "./counter-photo.svg";
import { paidLine, type PrinterView, type PrintState } from "./printer";
import { paymentRows } from "./sale";

export interface ReceiptShop {
  nama: string;
  alamat: string;
  npwp: string;
}

const BARS = barPattern();
const ROLL_MS = 1050;

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

function Row({ left, right, cls = "" }: { left: string; right: string; cls?: string }) {
  return (
    <div class={`r-row ${cls}`}>
      <span>{left}</span>
      <span>{right}</span>
    </div>
  );
}

// The paper itself: header, lines, totals, thanks and the bar pattern, in the receipt's own style.
// The shop and the sale number stay on top; a long list of lines scrolls inside the paper, so the
// totals below it stay in sight.
export function ReceiptPaper({ sale, shop }: { sale: Transaction; shop: ReceiptShop }) {
  return (
    <div class="paper num" data-testid="receipt">
      <div class="r-head">
        <div class="r-center">
          <div class="r-shop">{shop.nama}</div>
          {shop.alamat.trim() ? <div>{shop.alamat}</div> : null}
          {shop.npwp.trim() ? <div>NPWP {shop.npwp}</div> : null}
        </div>
        <hr class="r-dash" />
        <Row left={`No. ${sale.id}`} right={sale.waktu} />
        <Row left={`Kasir ${sale.kasir}`} right={`Shift ${sale.shift}`} />
        <hr class="r-dash" />
      </div>
      <div class="r-lines" data-testid="receipt-lines">
        {(sale.items ?? []).map((l) => (
          <div class="r-line" key={l.kode}>
            <div class="r-name">{l.nama}</div>
            <div class="r-row">
              <span>
                {l.qty} {l.satuan} x {fmtNum(l.harga)}
                {l.disc > 0 ? ` - disc ${fmtNum(l.disc)}` : ""}
              </span>
              <b>{fmtNum(l.total)}</b>
            </div>
          </div>
        ))}
      </div>
      <div class="r-foot">
        <hr class="r-dash" />
        <Row left="Subtotal" right={fmtNum(sale.subtotal)} />
        <Row left="Diskon" right={fmtNum(sale.diskon)} />
        <Row left="PPN" right={fmtNum(sale.ppn)} />
        <hr class="r-solid" />
        <Row left="TOTAL" right={fmtNum(sale.totalAkhir)} cls="r-total" />
        {paymentRows(sale).map(([left, right]) => (
          <Row key={left} left={left} right={right} cls={left === "KREDIT" ? "r-credit" : ""} />
        ))}
        <hr class="r-dash" />
        <div class="r-center">
          <div>Terima kasih telah berbelanja</div>
          <div>di {shop.nama}</div>
          <div class="r-small">Barang yang sudah dibeli tidak</div>
          <div class="r-small">dapat ditukar / dikembalikan</div>
        </div>
        <div class="r-bars" aria-hidden="true">
          {BARS.map((b, i) => (
            <i key={i} style={{ width: `${b.width}px`, height: `${b.height}px` }} />
          ))}
        </div>
        <div class="r-id">{sale.id}</div>
      </div>
    </div>
  );
}

// The receipt overlay after a payment: the paper rolls out of the printer's slot (at once when the
// user prefers reduced motion); Enter, Space or "Transaksi Baru" start the next sale.
export function ReceiptOverlay({
  sale,
  shop,
  printer,
  printing,
  onNew,
}: {
  sale: Transaction;
  shop: ReceiptShop;
  printer: PrinterView;
  printing: PrintState;
  onNew: () => void;
}) {
  const roll = useRef<HTMLDivElement>(null);
  const overlay = useRef<HTMLDivElement>(null);
  const [photo, setPhoto] = useState(true);
  useTabTrap(overlay);
  const next = useRef(onNew);
  next.current = onNew;

  useLayoutEffect(() => {
    const el = roll.current;
    if (!el || prefersReducedMotion() || typeof el.animate !== "function") return;
    // The height the paper takes on this screen (a long receipt is cut to fit and scrolls inside).
    const h = el.getBoundingClientRect().height;
    el.animate([{ height: "0px" }, { height: `${h}px` }], { duration: ROLL_MS, easing: "linear" });
  }, []);

  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Enter" && e.key !== " ") return;
      e.preventDefault();
      e.stopImmediatePropagation();
      next.current();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  return (
    <div class="receipt-overlay" ref={overlay} role="dialog" aria-modal="true" aria-label="Struk">
      {photo ? <img class="receipt-photo" src={counterPhoto} alt="" onError={() => setPhoto(false)} /> : null}
      <div class="receipt-shade" />
      <div class="receipt-stage">
        <div class="printer-bar label">
          {printer.name}
          <span class={`dot ${printer.ready ? "" : "off"}`} />
          <span data-testid="printer-state">{printer.state}</span>
        </div>
        <div class="slot" />
        <div class="roll" ref={roll}>
          <ReceiptPaper sale={sale} shop={shop} />
          <div class="torn" />
        </div>
        <button class="btn primary new-trx" onClick={() => next.current()}>
          Transaksi Baru
        </button>
        <div class="paid-line" data-testid="paid-line">
          <CheckCircle2 size={14} /> {paidLine(printing)}
        </div>
      </div>
    </div>
  );
}
