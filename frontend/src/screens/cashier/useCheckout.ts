// Paying a cart: the checkout call with the cart's request key, what became of it when its answer
// was lost, the last sale number, and the receipt's print in the background.
import { useRef, useState } from "preact/hooks";
import { AnswerError, api, errorText, type Transaction } from "../../api";
import { useAlive } from "../../components/hooks";
import type { ToastAction, ToastKind } from "../../components/Toasts";
import { OUTCOME_UNKNOWN } from "./limits";
import type { PrintState, PrinterView } from "./printer";
import { requestKeys } from "./sale";

export interface CheckoutDeps {
  show: (kind: ToastKind, text: string, action?: ToastAction) => void;
  printer: PrinterView;
  reloadPrinter: () => void;
  // The sale is stored: the screen shows its receipt.
  onPaid: (sale: Transaction, sent: Transaction) => void;
}

// How long to wait before asking again what became of a payment, after the n-th question failed.
const retryMs = (n: number) => Math.min(5000, 1000 * n);

// Whether the checkout itself refused the sale: nothing was stored, and the cart may change. Any
// other failure (no answer, an answer that cannot be read, the checkout's own word that it does
// not know) leaves the outcome unknown.
export function refused(e: unknown): boolean {
  return e instanceof AnswerError && e.message !== OUTCOME_UNKNOWN;
}

export function useCheckout({ show, printer, reloadPrinter, onPaid }: CheckoutDeps) {
  const alive = useAlive();
  // The key of the cart's payment, kept until a sale is stored under it.
  const saleKeys = useRef(requestKeys());
  const [lastNo, setLastNo] = useState("—");
  const [printing, setPrinting] = useState<PrintState>("off");
  // While the outcome of a payment is unknown: what the cashier is told.
  const [checking, setChecking] = useState<string | null>(null);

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
      if (alive.current) reloadPrinter();
    }
  };

  // What became of the payment of `key`: its stored sale, or null when none was stored. Asked until
  // the program answers; meanwhile the payment stays in progress, so the cart cannot change.
  const settle = async (key: string): Promise<Transaction | null | undefined> => {
    setChecking(OUTCOME_UNKNOWN);
    show("info", OUTCOME_UNKNOWN);
    try {
      for (let n = 1; ; n++) {
        try {
          return await api.HasilPembayaran(key);
        } catch {
          if (!alive.current) return undefined;
          await new Promise((r) => setTimeout(r, retryMs(n)));
        }
      }
    } finally {
      if (alive.current) setChecking(null);
    }
  };

  // Sends the sale; true when it is stored. A refusal shows the program's text and leaves
  // everything as it was; an unknown outcome is settled by the cart's key before anything else.
  const pay = async (sent: Transaction): Promise<boolean> => {
    const key = saleKeys.current.key();
    let done: Transaction | null | undefined;
    try {
      done = await api.PayAndPrint({ ...sent, kunciPermintaan: key });
    } catch (e) {
      if (!alive.current) return false;
      if (refused(e)) {
        show("error", errorText(e));
        return false;
      }
      done = await settle(key);
      if (done === undefined) return false;
      if (done === null) {
        show("error", "Pembayaran tidak tersimpan — silakan bayar lagi");
        return false;
      }
    }
    saleKeys.current.done();
    if (!alive.current) return true;
    setLastNo(done.no || done.id || "—");
    onPaid(done, sent);
    if (printer.autoPrint) void printReceipt(done.id);
    else setPrinting("off");
    return true;
  };

  return { pay, lastNo, printing, checking };
}
