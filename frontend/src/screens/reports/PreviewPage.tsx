// One page of a paginated report document drawn as an A4 sheet: letterhead, headline figures, the
// section pieces that fall on this page and the footer, laid out as the PDF prints them.
import type { BagianHalaman, HalamanDok, PreviewLaporan, SelDok } from "../../api";
import { columnShares, contactLine, footerLeft, footerRight, isNumericType } from "./preview";

function Piece({ b }: { b: BagianHalaman }) {
  const kolom = b.kolom;
  const tipe = b.tipe;
  const shares = columnShares(b.lebar, kolom.length);
  const kodeFirst = kolom[0] === "Kode";
  const cls = (i: number) => [isNumericType(tipe[i]) ? "n" : "", i === 0 && kodeFirst ? "kode" : ""].join(" ").trim();
  const cells = (row: SelDok[]) => kolom.map((_, i) => <td class={cls(i)}>{row[i]?.teks ?? ""}</td>);
  return (
    <div class="a4-part">
      {b.lanjutan ? null : <div class="a4-part-title">{b.judul}</div>}
      <table>
        <colgroup>
          {b.pakaiNomor ? <col class="no" /> : null}
          {shares.map((s) => (
            <col style={{ width: `${s}%` }} />
          ))}
        </colgroup>
        <thead>
          <tr>
            {b.pakaiNomor ? <th class="no">No</th> : null}
            {kolom.map((k, i) => (
              <th class={isNumericType(tipe[i]) ? "n" : ""}>{k}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {b.kosong ? (
            <tr>
              <td class="a4-empty" colSpan={kolom.length + (b.pakaiNomor ? 1 : 0)}>
                Tidak ada data pada periode ini
              </td>
            </tr>
          ) : (
            b.baris.map((r, i) => (
              <tr>
                {b.pakaiNomor ? <td class="no">{i + 1}</td> : null}
                {cells(r)}
              </tr>
            ))
          )}
          {b.total ? (
            <tr class="a4-total">
              {b.pakaiNomor ? <td class="no" /> : null}
              {cells(b.total)}
            </tr>
          ) : null}
        </tbody>
      </table>
    </div>
  );
}

export function PreviewPage({ doc, page }: { doc: PreviewLaporan; page: HalamanDok }) {
  const kontak = contactLine(doc.kop);
  return (
    <article class="a4" data-page={page.nomor}>
      <header class="a4-head">
        <div class="a4-shop">
          <div class="a4-shop-name">{doc.kop.nama}</div>
          {kontak ? <div class="a4-contact">{kontak}</div> : null}
        </div>
        <div class="a4-title">
          <div class="a4-title-text">{doc.judul}</div>
          <div class="a4-period">Periode: {doc.periode}</div>
        </div>
      </header>
      <div class="a4-rule" />
      {doc.kpi.length ? (
        <div class="a4-kpis">
          {doc.kpi.map((k) => (
            <div class="a4-kpi">
              <div class="a4-kpi-label">{k.label}</div>
              <div class="a4-kpi-value">{k.nilai}</div>
            </div>
          ))}
        </div>
      ) : null}
      <div class="a4-body">
        {page.bagian.map((b) => (
          <Piece b={b} />
        ))}
      </div>
      <footer class="a4-foot">
        <span>{footerLeft(doc)}</span>
        <span>{footerRight(page.nomor, doc.totalHalaman)}</span>
      </footer>
    </article>
  );
}
