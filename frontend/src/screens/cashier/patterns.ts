// The two decorative patterns of the payment dialog and the receipt, drawn from small linear
// congruential sequences so the same amount always gives the same picture. Neither is a
// machine-readable code.

// Integer sequence next = (prev × a + c) mod m, exact for any seed below 2^53.
function lcg(seed: number, a: bigint, c: bigint, m: bigint): () => number {
  let v = BigInt(seed);
  return () => {
    v = (v * a + c) % m;
    return Number(v);
  };
}

const QRIS_M = 2147483648;
export const QRIS_SIZE = 25;
const FINDER = 7;

// The QRIS square: 25 × 25 cells, true = dark. Cells are filled row by row from the sequence seeded
// with the amount due (1 when 0); then three finder squares (ring, hollow ring, 3 × 3 centre) sit in
// the top-left, top-right and bottom-left corners with a one-cell light margin.
export function qrisPattern(amount: number): boolean[][] {
  const seed = Math.max(0, Math.round(amount)) || 1;
  const next = lcg(seed, 1103515245n, 12345n, BigInt(QRIS_M));
  const grid: boolean[][] = [];
  for (let r = 0; r < QRIS_SIZE; r++) {
    const row: boolean[] = [];
    for (let c = 0; c < QRIS_SIZE; c++) row.push(next() / QRIS_M > 0.52);
    grid.push(row);
  }
  const last = QRIS_SIZE - FINDER;
  const corners: [number, number][] = [[0, 0], [0, last], [last, 0]];
  for (const [top, left] of corners) {
    for (let r = -1; r <= FINDER; r++) {
      const row = grid[top + r];
      if (!row) continue;
      for (let c = -1; c <= FINDER; c++) {
        const gc = left + c;
        if (gc >= 0 && gc < QRIS_SIZE) row[gc] = finderCell(r, c);
      }
    }
  }
  return grid;
}

// A cell of a finder square at (r, c) of its 7 × 7 box; -1 and 7 are the light margin.
function finderCell(r: number, c: number): boolean {
  if (r < 0 || c < 0 || r >= FINDER || c >= FINDER) return false;
  const ring = Math.min(r, c, FINDER - 1 - r, FINDER - 1 - c);
  return ring !== 1; // 0: outer ring, 1: hollow, 2 and 3: centre
}

export interface Bar {
  width: number;
  height: number;
}

export const RECEIPT_BARS = 46;
const BAR_M = 233280;

// The receipt's bar pattern: every fifth bar (the first, sixth, …) taller; widths of 3 or 1 px from
// the sequence seeded with 7.
export function barPattern(count = RECEIPT_BARS, seed = 7): Bar[] {
  const next = lcg(seed, 9301n, 49297n, BigInt(BAR_M));
  const bars: Bar[] = [];
  for (let i = 0; i < count; i++) bars.push({ width: next() / BAR_M > 0.5 ? 3 : 1, height: i % 5 === 0 ? 36 : 30 });
  return bars;
}
