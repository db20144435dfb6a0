import { useRef, useState } from "preact/hooks";
import { CheckCheck, ClipboardList } from "lucide-preact";
import { api, errorText, type OpnameDetail, type OpnameItem, type OpnameRow } from "../../api";
import { Banner, type Msg } from "../../components/Banner";
import { Confirm } from "../../components/Confirm";
import { DigitsInput } from "../../components/DigitsInput";
import { ListScreen, type Column } from "../../components/ListScreen";
import { Modal } from "../../components/Modal";
import { MoneyCell } from "../../components/MoneyCell";
import { Num } from "../../components/Num";
import { useLoad } from "../../components/useLoad";
import { datePart, fmtNum } from "../../format";
import { approvalMessage, approvalSummary, bigChange, countToSend, fisikText, footerText, LOKASI, SELESAI } from "./opname";
import { buttonColumn, CreateDialog, useBanner, useCreate, type CreateHooks } from "./parts";
import { docNumber, signed, signTone } from "./rules";
import "./documents.css";

// What the count dialog shows: the detail, or the list row when the detail could not be read.
type CountShown = OpnameRow & Partial<Pick<OpnameDetail, "items">>;

// Stock counts: open a count (a snapshot of every active product), enter what was counted, and
// approve it so the differences reach the stock.
export function StockCounts() {
  const banner = useBanner();
  const { msg, dialogMsg, say, freshDialog } = banner;
  const [detail, setDetail] = useState<CountShown | null>(null);
  const list = useLoad(() => api.ListOpname(), [], { debounceMs: 300 });
  const create = useCreate(banner, "Sesi opname dibuat", list.reload);
  const rows = list.data ?? [];

  const open = async (r: OpnameRow) => {
    const d = await api.GetOpnameDetail(r.id).catch(() => null);
    freshDialog();
    setDetail(d ?? r);
  };

  const columns: Column<OpnameRow>[] = [
    { head: "No. Opname", cell: (r) => <span class="num">{docNumber(r)}</span> },
    { head: "Tanggal", cell: (r) => <span class="num">{datePart(r.tanggal)}</span> },
    { head: "Lokasi", cell: (r) => r.lokasi },
    { head: "Status", cell: (r) => <span class={`badge ${r.status === SELESAI ? "ok" : "amber"}`}>{r.status}</span> },
    { head: "Item", align: "right", cell: (r) => <Num value={r.itemCount} /> },
    { head: "Total Selisih", align: "right", cell: (r) => <Num value={r.totalSelisih} /> },
    buttonColumn("Aksi", "Buka", open),
  ];

  return (
    <div class="docs">
      <ListScreen
        icon={ClipboardList}
        lead={
          <span class="screen-title">
            <ClipboardList size={16} class="amber" /> <span class="label">Stok Opname</span>
          </span>
        }
        noun="sesi"
        loading={list.loading}
        onRefresh={list.reload}
        newLabel="Sesi Baru"
        onNew={create.start}
        msg={msg}
        columns={columns}
        rows={rows}
        answered={list.data !== undefined}
        rowKey={(r) => r.id}
        emptyText="Belum ada sesi opname."
      />
      {create.open ? <OpnameForm {...create.hooks} /> : null}
      {detail ? (
        <CountDialog
          d={detail}
          msg={dialogMsg}
          onReload={async () => {
            try {
              const d = await api.GetOpnameDetail(detail.id);
              if (d) setDetail(d);
            } catch {
              // A failed refresh shows nothing; the fields keep what was typed.
            }
          }}
          onClose={() => setDetail(null)}
          onApproved={() => {
            say({ ok: true, text: `Opname ${docNumber(detail)} disetujui. Selisih stok diterapkan.` });
            setDetail(null);
            list.reload();
          }}
          onFailed={(text) => say({ ok: false, text }, true)}
        />
      ) : null}
    </div>
  );
}

function OpnameForm(hooks: CreateHooks) {
  const [lokasi, setLokasi] = useState<string>(LOKASI[0].value);
  const [catatan, setCatatan] = useState("");
  return (
    <CreateDialog {...hooks} title="Sesi Stok Opname Baru" size="narrow" submitLabel="Buat Sesi" canSubmit submit={() => api.CreateOpname(lokasi, catatan)}>
      <label class="field">
        <span class="label">Lokasi</span>
        <select class="input" value={lokasi} onChange={(e) => setLokasi(e.currentTarget.value)}>
          {LOKASI.map((l) => (
            <option value={l.value}>{l.label}</option>
          ))}
        </select>
      </label>
      <label class="field">
        <span class="label">Catatan</span>
        <input class="input" placeholder="cth: opname bulanan" value={catatan} onInput={(e) => setCatatan(e.currentTarget.value)} />
      </label>
      <p class="muted">Semua produk aktif akan di-snapshot stok sistemnya. Isi stok fisik lalu setujui.</p>
    </CreateDialog>
  );
}

function CountDialog({ d, msg, onReload, onClose, onApproved, onFailed }: {
  d: CountShown;
  msg: Msg | null;
  onReload: () => Promise<void>;
  onClose: () => void;
  onApproved: () => void;
  onFailed: (text: string) => void;
}) {
  const open = d.status !== SELESAI;
  // What each "Fisik" field holds, by line id, until the dialog is closed.
  const [typed, setTyped] = useState<Record<number, string>>({});
  const [busy, setBusy] = useState(false);
  // The confirmation before the differences reach the stock.
  const [asking, setAsking] = useState(false);
  // Counts are sent one after another, and approval waits for the last of them, so a count typed
  // just before "Setujui & Terapkan" is pressed is part of what gets approved.
  const pending = useRef<Promise<unknown>>(Promise.resolve());
  const tableRef = useRef<HTMLTableElement>(null);

  const leave = (it: OpnameItem, text: string) => {
    const n = countToSend(text, it);
    if (n === undefined) return;
    pending.current = pending.current.then(async () => {
      try {
        await api.UpdateOpnameItem(it.id, n);
      } catch {
        return; // shows nothing; the field keeps what was typed
      }
      await onReload();
    });
  };

  // The question is asked once the counts typed so far are in, over the lines as they now stand.
  const ask = async () => {
    setBusy(true);
    await pending.current;
    setBusy(false);
    setAsking(true);
  };

  const approve = async () => {
    setAsking(false);
    setBusy(true);
    await pending.current;
    try {
      await api.FinalizeOpname(d.id);
      onApproved();
    } catch (e) {
      onFailed(errorText(e));
      setBusy(false);
    }
  };

  // Enter moves on to the next line's field (leaving this one records it).
  const next = (e: KeyboardEvent) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    const fields = Array.from(tableRef.current?.querySelectorAll<HTMLInputElement>("input") ?? []);
    const i = fields.indexOf(e.currentTarget as HTMLInputElement);
    (fields[i + 1] ?? (e.currentTarget as HTMLInputElement)).focus();
    if (!fields[i + 1]) (e.currentTarget as HTMLInputElement).blur();
  };

  const items = d.items ?? [];
  return (
    <>
      <Modal
        title={`Opname · ${docNumber(d)}`}
        size="wide"
        onClose={onClose}
        footer={
          <>
            <span class="muted foot-note">{footerText(d.status)}</span>
            <button class="btn" onClick={onClose}>
              Tutup
            </button>
            {open ? (
              <button class="btn primary" disabled={busy} onClick={() => void ask()}>
                <CheckCheck size={14} /> Setujui &amp; Terapkan
              </button>
            ) : null}
          </>
        }
      >
        <Banner msg={msg} />
        {open ? (
          <p class="muted small count-hint">
            Kolom Fisik yang kosong berarti belum dihitung: stoknya tetap. Isi 0 kalau barangnya memang habis.
          </p>
        ) : null}
        <table class="grid count-table" ref={tableRef}>
          <thead>
            <tr>
              <th>Produk</th>
              <th class="right">Sistem</th>
              <th class="right">Fisik</th>
              <th class="right">Selisih</th>
              <th class="right">Nilai</th>
            </tr>
          </thead>
          <tbody>
            {items.length === 0 ? (
              <tr>
                <td class="empty" colSpan={5}>
                  Tidak ada produk dalam sesi ini.
                </td>
              </tr>
            ) : (
              items.map((it) => (
                <tr key={it.id} data-kode={it.kode} class={bigChange(it) ? "big-change" : ""}>
                  <td>
                    <div>{it.nama}</div>
                    <div class="num muted small">{it.kode}</div>
                  </td>
                  <td class="right num">{fmtNum(it.stokSistem)}</td>
                  <td class="right">
                    {open ? (
                      <DigitsInput
                        class="fisik"
                        label={`Fisik ${it.kode}`}
                        placeholder={fmtNum(it.stokSistem)}
                        value={typed[it.id] ?? fisikText(it)}
                        onDigits={(t) => setTyped((m) => ({ ...m, [it.id]: t }))}
                        onBlur={(e) => leave(it, (e.currentTarget as HTMLInputElement).value)}
                        onKeyDown={next}
                      />
                    ) : (
                      <span class="num">{fmtNum(it.stokFisik)}</span>
                    )}
                  </td>
                  <td class={`right num t-${signTone(it.selisih)}`}>{signed(it.selisih)}</td>
                  <td class="right">
                    <MoneyCell value={it.selisihNilai} />
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </Modal>
      {asking ? (
        <Confirm
          title="Terapkan opname?"
          confirmLabel="Terapkan"
          danger={approvalSummary(items).besar > 0}
          message={approvalMessage(approvalSummary(items))}
          onConfirm={() => void approve()}
          onClose={() => setAsking(false)}
        />
      ) : null}
    </>
  );
}
