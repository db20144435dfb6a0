// The print preview of a report: its A4 pages, the PDF and spreadsheet exports, printing and the
// report folder. An export's outcome goes to the report screen's message box (shown here too, since
// the dialog covers the screen).
import { createPortal } from "preact/compat";
import { useEffect, useState } from "preact/hooks";
import { FileSpreadsheet, FileText, FolderOpen, Printer } from "lucide-preact";
import { api, errorText, runtimeMode, type PreviewLaporan } from "../../api";
import { Banner, type Msg } from "../../components/Banner";
import { KeyCap } from "../../components/KeyCap";
import { Modal } from "../../components/Modal";
import { downloadHref, exportMessage } from "./exports";
import { PreviewPage } from "./PreviewPage";

export interface PreviewRequest {
  dari: string;
  sampai: string;
  level: number;
}

// Lets the browser fetch a file the program wrote (the session cookie carries the token).
function download(href: string) {
  const a = document.createElement("a");
  a.href = href;
  a.download = "";
  document.body.appendChild(a);
  a.click();
  a.remove();
}

export function PreviewDialog(p: {
  doc: PreviewLaporan;
  // The screen's filters at the moment of an export.
  request: () => PreviewRequest;
  msg: Msg | null;
  onMsg: (m: Msg) => void;
  onClose: () => void;
}) {
  const [busy, setBusy] = useState(false);
  const pages = p.doc.halaman.map((pg) => <PreviewPage doc={p.doc} page={pg} />);

  const exportAs = async (label: "PDF" | "Excel") => {
    const { dari, sampai, level } = p.request();
    setBusy(true);
    try {
      const path = await (label === "PDF" ? api.ExportLaporanPDF(p.doc.jenis, dari, sampai, level) : api.ExportLaporanExcel(p.doc.jenis, dari, sampai, level));
      const browser = runtimeMode() !== "desktop";
      if (browser) download(downloadHref(path));
      else await api.BukaFile(path);
      p.onMsg({ ok: true, text: exportMessage(label, path, browser) });
    } catch (e) {
      p.onMsg({ ok: false, text: errorText(e) });
    } finally {
      setBusy(false);
    }
  };

  const footer = (
    <div class="preview-foot">
      <button class="btn btn-pdf" disabled={busy} onClick={() => void exportAs("PDF")}>
        <FileText size={14} /> Unduh PDF
      </button>
      <button class="btn btn-xls" disabled={busy} onClick={() => void exportAs("Excel")}>
        <FileSpreadsheet size={14} /> Unduh Excel
      </button>
      <button class="btn" onClick={() => window.print()}>
        <Printer size={14} /> Cetak Preview
      </button>
      <button class="btn" onClick={() => void api.BukaFolderLaporan().catch(() => null)}>
        <FolderOpen size={14} /> Buka Folder
      </button>
      <span class="preview-count">
        <KeyCap k={p.doc.totalHalaman} tone="amber" /> halaman
      </span>
      <button class="btn" onClick={p.onClose}>
        Tutup
      </button>
    </div>
  );

  return (
    <Modal title="Preview Laporan" subtitle={`${p.doc.judul} · ${p.doc.periode}`} size="wide" onClose={p.onClose} footer={footer}>
      <Banner msg={p.msg} />
      <div class="preview-pages">{pages}</div>
      {createPortal(<div class="print-pages">{pages}</div>, document.body)}
    </Modal>
  );
}

// The preview of a report screen: opens it with the answer of PreviewLaporan (a failure is shown in
// the screen's red box and clears when the next load starts), and keeps the message box of exports.
export function usePreview(loading: boolean) {
  const [doc, setDoc] = useState<PreviewLaporan | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [msg, setMsg] = useState<Msg | null>(null);
  useEffect(() => {
    if (loading) setError(null);
  }, [loading]);
  const open = async (jenis: string, dari: string, sampai: string, level: number) => {
    setError(null);
    try {
      setDoc(await api.PreviewLaporan(jenis, dari, sampai, level));
    } catch (e) {
      setError(errorText(e));
    }
  };
  const dialog = (request: () => PreviewRequest) =>
    doc ? <PreviewDialog doc={doc} request={request} msg={msg} onMsg={setMsg} onClose={() => setDoc(null)} /> : null;
  return { open, error, msg, dialog };
}
