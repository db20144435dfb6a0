import { useState } from "preact/hooks";
import { Save, Trash2 } from "lucide-preact";
import { InactiveMark } from "../../components/Badge";
import { api } from "../../api";
import { Banner } from "../../components/Banner";
import { Modal } from "../../components/Modal";
import { Money } from "../../components/Num";
import { NumberInput } from "../../components/NumberInput";
import { fmtRp } from "../../format";
import { levelPriceRows } from "./levels";
import { useChanges } from "./useRecordScreen";
import { useLoad } from "../../components/useLoad";

export interface PricedProduct {
  kode: string;
  nama: string;
  hargaJual: number;
}

// One product's price at every price level: set, change or remove it level by level. A level
// without a price of its own sells the product at its normal price.
export function HargaProdukDialog({ product, onClose }: { product: PricedProduct; onClose: () => void }) {
  const list = useLoad(
    () => Promise.all([api.ListLevelHarga(), api.ListHargaLevel(product.kode)]),
    [product.kode],
  );
  const [drafts, setDrafts] = useState<Record<string, number>>({});
  const { msg, busy, change } = useChanges(list.reload);
  const [levels, prices] = list.data ?? [null, null];
  const rows = levelPriceRows(levels, prices);

  // A change of one level's price; on success that level's typed value is dropped (the list
  // shows the stored one again).
  function changeLevel(call: () => Promise<unknown>, okText: string, levelKode: string) {
    void change(call, () => okText).then((failed) => {
      if (failed === null) setDrafts((d) => Object.fromEntries(Object.entries(d).filter(([k]) => k !== levelKode)));
    });
  }

  return (
    <Modal
      title={"Harga per Level · " + product.kode}
      subtitle={
        <>
          {product.nama} · harga jual normal <Money value={product.hargaJual} />
        </>
      }
      onClose={onClose}
      footer={
        <button type="button" class="btn" onClick={onClose}>
          Tutup
        </button>
      }
    >
      <Banner msg={msg ?? (list.error !== null ? { ok: false, text: list.error } : null)} />
      <table class="grid level-prices">
        <thead>
          <tr>
            <th>Level Harga</th>
            <th class="right">Harga</th>
            <th>Keterangan</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td class="empty" colSpan={4}>
                Belum ada level harga.
              </td>
            </tr>
          ) : (
            rows.map(({ level, harga }) => {
              const draft = drafts[level.kode] ?? harga ?? 0;
              const dirty = draft !== (harga ?? 0);
              return (
                <tr key={level.kode} data-level={level.kode}>
                  <td>
                    {level.nama} <span class="num muted">{level.kode}</span>
                    <InactiveMark aktif={level.aktif} />
                  </td>
                  <td class="right">
                    <NumberInput
                      class="price-input"
                      value={draft}
                      placeholder={fmtRp(product.hargaJual)}
                      onChange={(v) => setDrafts((d) => ({ ...d, [level.kode]: v }))}
                    />
                  </td>
                  <td class="muted">{harga === null ? "ikut harga jual normal" : "harga khusus level ini"}</td>
                  <td class="actions">
                    <button
                      class="btn icon"
                      title="Simpan harga"
                      aria-label="Simpan harga"
                      disabled={busy || !dirty || draft <= 0}
                      onClick={() =>
                        changeLevel(
                          () => api.SetHargaLevel(product.kode, level.kode, draft),
                          "Harga " + level.nama + " disimpan: " + fmtRp(draft) + ".",
                          level.kode,
                        )
                      }
                    >
                      <Save size={14} />
                    </button>
                    <button
                      class="btn icon danger-ghost"
                      title="Hapus harga"
                      aria-label="Hapus harga"
                      disabled={busy || harga === null}
                      onClick={() =>
                        changeLevel(
                          () => api.DeleteHargaLevel(product.kode, level.kode),
                          "Harga " + level.nama + " dihapus. Level ini kembali ke harga jual normal.",
                          level.kode,
                        )
                      }
                    >
                      <Trash2 size={14} />
                    </button>
                  </td>
                </tr>
              );
            })
          )}
        </tbody>
      </table>
      <p class="field-note">Level tanpa harga khusus menjual produk ini dengan harga jual normal.</p>
    </Modal>
  );
}
