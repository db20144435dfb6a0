import { useState } from "preact/hooks";
import type { Transaction } from "../../api";
import { KeyHints } from "../../components/KeyHints";
import { KeyTable } from "../../components/KeyTable";
import { MoneyCell } from "../../components/MoneyCell";
import { Modal } from "../../components/Modal";
import { totalQty } from "./cart";

// F7 · Transaksi Ditahan: the held carts in the order the program lists them (oldest first); ↑/↓
// and the mouse highlight one, Enter or a click resumes it.
export function HeldList({ held, onPick, onClose }: { held: Transaction[]; onPick: (id: string) => void; onClose: () => void }) {
  const [index, setIndex] = useState(0);
  return (
    <Modal
      title="F7 · Transaksi Ditahan"
      subtitle="Pilih transaksi untuk dilanjutkan."
      onClose={onClose}
      footer={
        <KeyHints
          hints={[
            { k: "↑↓", label: "Pilih" },
            { k: "Enter", label: "Lanjutkan", tone: "amber" },
          ]}
        >
          <span class="count">
            <span class="num">{held.length}</span> transaksi
          </span>
        </KeyHints>
      }
    >
      <KeyTable
        class="held-table"
        columns={[
          {
            head: "Transaksi",
            cell: (t) => (
              <>
                <div class="amber num">{t.id}</div>
                <div class="muted">
                  {t.waktu} · {t.items.length} jenis · {totalQty(t.items)} item
                </div>
              </>
            ),
          },
          { head: "Total", align: "right", cell: (t) => <MoneyCell value={t.totalAkhir} tone="green" bold /> },
        ]}
        rows={held}
        rowKey={(t) => t.id}
        index={index}
        onIndex={setIndex}
        onPick={(t) => onPick(t.id)}
        clickPicks
        hover
        emptyText="Tidak ada transaksi yang ditahan."
      />
    </Modal>
  );
}
