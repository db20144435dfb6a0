import { describe, expect, test } from "vitest";
import { AnswerError } from "../../api";
import { OUTCOME_UNKNOWN } from "./limits";
import { refused } from "./useCheckout";

// A payment is settled as refused only on the checkout's own refusal; everything else leaves its
// outcome unknown, to be asked again by its key.
describe("a payment's failure", () => {
  test.each([
    { name: "the checkout refused it", e: new AnswerError("uang kurang: bayar Rp 9.000, total Rp 10.000"), want: true },
    { name: "the checkout does not know", e: new AnswerError(OUTCOME_UNKNOWN), want: false },
    { name: "no answer at all", e: new TypeError("Failed to fetch"), want: false },
    { name: "an answer that cannot be read", e: new Error("server menjawab HTTP 502"), want: false },
  ])("$name: refused $want", ({ e, want }) => {
    expect(refused(e)).toBe(want);
  });
});
