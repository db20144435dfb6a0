// @vitest-environment jsdom
import { afterEach, describe, expect, test } from "vitest";
import { typeInto, untype } from "./useScanner";

afterEach(() => {
  document.body.innerHTML = "";
});

// A field that keeps digits only and shows them grouped, as the cash field does on each input.
function cashField(): { el: HTMLInputElement; heard: string[] } {
  const el = document.createElement("input");
  document.body.appendChild(el);
  const heard: string[] = [];
  el.addEventListener("input", () => {
    const d = el.value.replace(/\D/g, "");
    el.value = d === "" ? "" : Number(d).toLocaleString("id-ID");
    heard.push(el.value);
  });
  return { el, heard };
}

describe("typing held keys where they were aimed", () => {
  test("into a field at its cursor, heard as input; taken back as it was", () => {
    const { el, heard } = cashField();
    el.value = "5";
    el.setSelectionRange(1, 1);
    const typed = typeInto(el, "000");
    expect(el.value).toBe("5.000");
    expect(heard).toEqual(["5.000"]);
    untype(typed);
    expect(el.value).toBe("5");
    expect(heard).toEqual(["5.000", "5"]);
  });

  test("typing replaces a selection, as a key would", () => {
    const el = document.createElement("input");
    document.body.appendChild(el);
    el.value = "12";
    el.select();
    typeInto(el, "7");
    expect(el.value).toBe("7");
  });

  test("nothing is taken back from a field changed since", () => {
    const { el } = cashField();
    const typed = typeInto(el, "12");
    el.value = "99";
    untype(typed);
    expect(el.value).toBe("99");
  });

  test.each([
    ["a disabled field", () => Object.assign(document.createElement("input"), { disabled: true })],
    ["a button", () => document.createElement("button")],
  ])("%s takes nothing", (_name, make) => {
    const el = make();
    document.body.appendChild(el);
    expect(typeInto(el, "8998866200011")).toBeNull();
    expect((el as HTMLInputElement).value ?? "").toBe("");
  });

  test("a selector picks the first option starting with the letters typed within a second; a pick can be taken back", () => {
    const selector = () => {
      const sel = document.createElement("select");
      for (const [value, text] of [
        ["", "Umum"],
        ["1", "Budi Santoso · Silver"],
        ["2", "Dewi Lestari · Member"],
        ["3", "Dedi Kurnia · Gold"],
      ] as const) {
        const o = document.createElement("option");
        o.value = value;
        o.text = text;
        sel.appendChild(o);
      }
      document.body.appendChild(sel);
      const changes: string[] = [];
      sel.addEventListener("change", () => changes.push(sel.value));
      return { sel, changes };
    };
    const a = selector();
    typeInto(a.sel, "de");
    typeInto(a.sel, "d");
    expect(a.sel.value).toBe("3"); // "ded": Dedi, after Dewi for "de"
    expect(a.changes).toEqual(["2", "3"]);
    typeInto(a.sel, "x");
    expect(a.sel.value).toBe("3");

    const b = selector();
    const typed = typeInto(b.sel, "bu");
    expect(b.sel.value).toBe("1");
    untype(typed);
    expect(b.sel.value).toBe("");
    expect(b.changes).toEqual(["1", ""]);
  });
});
