import { useState } from "preact/hooks";
import { fmtRp } from "../../format";
import { METODE_CICILAN, oneOf, type MetodeCicilan } from "../../api";
import { payment, readAmount } from "./rules";

export interface PaymentBoxProps {
  heading: string; // "Terima Cicilan" or "Bayar Hutang"
  payLabel: string; // "Terima" or "Bayar"
  sisa: number;
  // Pays; answers whether it went through (the box is then cleared).
  onPay: (jumlah: number, metode: MetodeCicilan, catatan: string) => Promise<boolean>;
  error?: string | null;
}

// The box at the end of a credit document's detail that takes a payment on what is still owed.
export function PaymentBox({ heading, payLabel, sisa, onPay, error }: PaymentBoxProps) {
  const [amount, setAmount] = useState("");
  // The payment methods offered for an instalment, the first being the default.
  const [metode, setMetode] = useState<MetodeCicilan>(METODE_CICILAN[0]);
  const [note, setNote] = useState("");
  const [busy, setBusy] = useState(false);
  const typed = readAmount(amount);

  const pay = async (kind: "lunasi" | "nominal") => {
    const p = payment(kind, sisa, amount, note);
    setBusy(true);
    try {
      if (await onPay(p.jumlah, metode, p.catatan)) {
        setAmount("");
        setNote("");
      }
    } finally {
      setBusy(false);
    }
  };

  return (
    <div class="pay-box" data-testid="pay-box">
      <div class="label pay-head">
        {heading} · sisa <span class="num">{fmtRp(sisa)}</span>
      </div>
      <div class="pay-fields">
        <input class="input num" placeholder="Nominal" aria-label="Nominal" value={amount} onInput={(e) => setAmount(e.currentTarget.value)} />
        <select class="input" aria-label="Metode" value={metode} onChange={(e) => setMetode(oneOf(METODE_CICILAN, e.currentTarget.value))}>
          {METODE_CICILAN.map((m) => (
            <option value={m}>{m}</option>
          ))}
        </select>
        <input class="input" placeholder="Catatan (opsional)" aria-label="Catatan" value={note} onInput={(e) => setNote(e.currentTarget.value)} />
      </div>
      <div class="pay-actions">
        <button class="btn" disabled={busy} onClick={() => void pay("lunasi")}>
          Lunasi
        </button>
        <button class="btn primary" disabled={busy || typed <= 0} onClick={() => void pay("nominal")}>
          {payLabel} {fmtRp(typed)}
        </button>
      </div>
      {error ? (
        <div class="pay-error" role="alert">
          {error}
        </div>
      ) : null}
    </div>
  );
}
