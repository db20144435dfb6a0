import { describe, expect, test } from "vitest";
import { changeIsAbsurd } from "./limits";

describe("change the checkout refuses", () => {
  test.each([
    { name: "ordinary change", received: 50000, due: 12210, absurd: false },
    { name: "exactly a million over a small bill", received: 1012210, due: 12210, absurd: false },
    { name: "a rupiah more than a million over a small bill", received: 1012211, due: 12210, absurd: true },
    { name: "a barcode typed into the amount", received: 8998866200011, due: 8000, absurd: true },
    { name: "over a million but below the bill", received: 5000000, due: 3889440, absurd: false },
    { name: "the bill doubled and more, both past a million", received: 5000001, due: 2500000, absurd: true },
  ])("$name: $absurd", ({ received, due, absurd }) => {
    expect(changeIsAbsurd(received, due)).toBe(absurd);
  });
});
