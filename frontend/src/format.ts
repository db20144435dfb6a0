// Number, money, clock and date texts as the screens show them (Indonesian style: "." between
// thousands, "," before decimals).

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
}

// The value with exactly `decimals` decimals; with none it is rounded to the nearest integer,
// halves upward. A value that is not a finite number shows "0".
export function fmtNum(value: unknown, decimals = 0): string {
  const v = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  if (!Number.isFinite(v)) return "0";
  const d = Math.max(0, Math.min(20, Math.trunc(decimals)));
  let intPart: string;
  let frac = "";
  let negative: boolean;
  if (d === 0) {
    const r = Math.round(v); // halves toward +infinity
    negative = r < 0;
    intPart = BigInt(Math.abs(r)).toString();
  } else {
    // toFixed is exact for the decimal expansion of the double; large values would come back in
    // exponent form, so the integer part goes through BigInt.
    const abs = Math.abs(v);
    const fixed = abs < 1e21 ? abs.toFixed(d) : `${BigInt(Math.round(abs)).toString()}.${"0".repeat(d)}`;
    const [i = "", f = ""] = fixed.split(".");
    intPart = i;
    frac = f;
    negative = v < 0 && /[1-9]/.test(i + f);
  }
  const text = groupThousands(intPart) + (d > 0 ? "," + frac : "");
  return negative && text.replace(/[0.,]/g, "") !== "" ? "-" + text : text;
}

export function fmtRp(value: unknown): string {
  return "Rp " + fmtNum(value, 0);
}

const pad2 = (n: number) => String(n).padStart(2, "0");

// HH:MM:SS, 24-hour, local time.
export function fmtClock(d: Date): string {
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}:${pad2(d.getSeconds())}`;
}

const HARI = ["Min", "Sen", "Sel", "Rab", "Kam", "Jum", "Sab"];
const BULAN = ["Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agu", "Sep", "Okt", "Nov", "Des"];

// Header date: abbreviated weekday, two-digit day, abbreviated month, four-digit year ("Sen, 14 Des 2026").
export function fmtHeaderDate(d: Date): string {
  return `${HARI[d.getDay()]}, ${pad2(d.getDate())} ${BULAN[d.getMonth()]} ${d.getFullYear()}`;
}

// The date (first 10 characters) and hour:minute (characters 12 to 16) of either
// "YYYY-MM-DD HH:MM:SS" or RFC 3339 text from the back end.
export function datePart(s: string | null | undefined): string {
  return (s ?? "").slice(0, 10);
}

export function timePart(s: string | null | undefined): string {
  return (s ?? "").slice(11, 16);
}
