import { useState } from "preact/hooks";
import { ArrowLeftRight } from "lucide-preact";
import { api, type MutasiRow } from "../../api";
import { DateField } from "../../components/DateField";
import { ListScreen, type Column } from "../../components/ListScreen";
import { ProductPicker } from "../../components/ProductPicker";
import { useLoad } from "../../components/useLoad";
import { fmtNum } from "../../format";
import { signed, signTone } from "./rules";
import "./documents.css";

// How many movements the ledger shows at most.
export const MUTASI_LIMIT = 500;

// The stock ledger: every stock movement, newest first, for one product and/or a date range. The
// product is found by code, name or barcode; what is typed and not picked is taken as its code.
export function StockLedger() {
  const [kode, setKode] = useState("");
  const [dari, setDari] = useState("");
  const [sampai, setSampai] = useState("");
  const list = useLoad(() => api.ListMutasi(kode, dari, sampai, MUTASI_LIMIT), [kode, dari, sampai], { debounceMs: 300 });

  const columns: Column<MutasiRow>[] = [
    { head: "Waktu", cell: (r) => <span class="num">{r.waktu.slice(0, 10)} {r.waktu.slice(11, 19)}</span> },
    { head: "Kode", cell: (r) => <span class="num">{r.kode}</span> },
    { head: "Produk", cell: (r) => <span class="num">{r.kode}</span> },
    { head: "Delta", align: "right", cell: (r) => <span class={`num t-${signTone(r.delta, "danger")}`}>{signed(r.delta)}</span> },
    { head: "Saldo", align: "right", cell: (r) => <span class="num">{fmtNum(r.saldo)}</span> },
    {
      head: "Referensi",
      cell: (r) => (
        <span>
          {r.refType} <span class="num small muted">{r.refId}</span>
        </span>
      ),
    },
    { head: "Catatan", cell: (r) => r.catatan },
  ];

  return (
    <div class="docs">
      <ListScreen
        icon={ArrowLeftRight}
        lead={
          <span class="screen-title">
            <ArrowLeftRight size={16} class="amber" /> <span class="label">Mutasi Stok</span>
          </span>
        }
        extraTools={
          <div class="ledger-filters">
            <span class="ledger-product">
              <ProductPicker value={kode} placeholder="Kode / nama produk..." label="Produk" onType={setKode} onPick={(p) => setKode(p.kode)} />
            </span>
            <DateField label="Dari tanggal" value={dari} onChange={setDari} />
            <span class="muted">s/d</span>
            <DateField label="Sampai tanggal" value={sampai} onChange={setSampai} />
          </div>
        }
        loading={list.loading}
        onRefresh={list.reload}
        columns={columns}
        rows={list.data}
        answered={list.data !== undefined}
        rowKey={(r) => r.id}
        emptyText="Belum ada mutasi stok."
      />
    </div>
  );
}
