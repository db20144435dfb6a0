// Paying a cart: the checkout call with its request key, the last sale number, and the receipt's
// print in the background.
import { useRef, useState } from "preact/hooks";
import { api, errorText, type Transaction } from "../../api";
import { useAlive } from "../../components/hooks";
import type { ToastAction, ToastKind } from "../../components/Toasts";
import type { PrintState, PrinterView } from "./printer";
import { requestKeys } from "./sale";

export interface CheckoutDeps {
  show: (kind: ToastKind, text: string, action?: ToastAction) => void;
  printer: PrinterView;
  reloadPrinter: () => void;
  // The sale is stored: the screen shows its receipt.
  onPaid: (sale: Transaction, sent: Transaction) => void;
}

export function useCheckout({ show, printer, reloadPrinter, onPaid }: CheckoutDeps) {
  const alive = useAlive();
  // The key of the payment being confirmed, kept while the same confirmation is tried again.
  const saleKeys = useRef(requestKeys());
  const [lastNo, setLastNo] = useState("—");
  const [printing, setPrinting] = useState<PrintState>("off");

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

  // Sends the sale; true when it is stored. A refusal shows the program's text and leaves
  // everything as it was.
  const pay = async (sent: Transaction): Promise<boolean> => {
    try {
      const done = await api.PayAndPrint({ ...sent, kunciPermintaan: saleKeys.current.keyFor(sent) });
      saleKeys.current.done();
      if (!alive.current) return true;
      setLastNo(done.no || done.id || "—");
      onPaid(done, sent);
      if (printer.autoPrint) void printReceipt(done.id);
      else setPrinting("off");
      return true;
    } catch (e) {
      if (alive.current) show("error", errorText(e));
      return false;
    }
  };

  return { pay, lastNo, printing };
}
