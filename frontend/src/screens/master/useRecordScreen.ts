// The editing side of the master-data screens: the message banner, the record in the open form,
// the record awaiting removal, and the calls that change a record and reload the list after.
import { useEffect, useRef, useState } from "preact/hooks";
import { errorText } from "../../api";
import type { Msg } from "../../components/Banner";

// Changes made one at a time, each followed by a reload: the banner holds the outcome of the last
// one. Answers that arrive after the screen is gone change nothing.
export function useChanges(reload: () => void) {
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  const [msg, setMsg] = useState<Msg | null>(null);
  const [busy, setBusy] = useState(false);

  // Runs one change: on success `okText` in the banner and the list reloaded; on failure the back
  // end's text unchanged. Answers the failure's text, or null on success.
  async function change(call: () => Promise<unknown>, okText: () => string): Promise<string | null> {
    setBusy(true);
    try {
      await call();
      if (alive.current) {
        setMsg({ ok: true, text: okText() });
        reload();
      }
      return null;
    } catch (e) {
      const text = errorText(e);
      if (alive.current) setMsg({ ok: false, text });
      return text;
    } finally {
      if (alive.current) setBusy(false);
    }
  }

  return { alive, msg, setMsg, busy, change };
}

export interface OpenForm<R> {
  rec: R;
  // The record as it was when the form opened (a new record's starting values).
  opened: R;
  // Set by the "new" button, for the form's whole life: the code stays editable, the title the
  // "add" title.
  isNew: boolean;
  // The back end's refusal of the last save, shown inside the form as well as in the banner.
  error: string | null;
}

// `loadError`, when given, puts a failed load of the list in the banner too.
export function useRecordScreen<R>(reload: () => void, loadError?: string | null) {
  const { alive, msg, setMsg, busy, change } = useChanges(reload);
  const [form, setForm] = useState<OpenForm<R> | null>(null);
  const [removing, setRemoving] = useState<R | null>(null);
  useEffect(() => {
    if (loadError) setMsg({ ok: false, text: loadError });
  }, [loadError, setMsg]);

  return {
    msg,
    busy,
    form,
    openNew: (rec: R) => setForm({ rec, opened: rec, isNew: true, error: null }),
    openEdit: (rec: R) => setForm({ rec: { ...rec }, opened: rec, isNew: false, error: null }),
    edit: (patch: Partial<R>) => setForm((f) => f && { ...f, rec: { ...f.rec, ...patch } }),
    closeForm: () => setForm(null),
    // Saves the form's record: "Tersimpan: " + its name and the form closes, or the refusal and the
    // form stays open with everything typed. `call` is told whether the form was opened for a new
    // record, which the program refuses to let replace one that has its code, and the record as the
    // form opened.
    save(call: (rec: R, isNew: boolean, opened: R) => Promise<unknown>, name: (rec: R) => string) {
      if (!form) return;
      const { rec, isNew, opened } = form;
      void change(
        () => call(rec, isNew, opened),
        () => "Tersimpan: " + name(rec),
      ).then((failed) => {
        if (!alive.current) return;
        if (failed === null) setForm(null);
        else setForm((f) => f && { ...f, error: failed });
      });
    },
    removing,
    askRemove: (rec: R) => setRemoving(rec),
    cancelRemove: () => setRemoving(null),
    // Removes (or deactivates) the record awaiting removal; the question closes either way, so the
    // answer can be read in the banner.
    remove(call: (rec: R) => Promise<unknown>, okText: (rec: R) => string) {
      if (!removing) return;
      const rec = removing;
      void change(
        () => call(rec),
        () => okText(rec),
      ).then(() => {
        if (alive.current) setRemoving(null);
      });
    },
    // A change without a question (reactivating a customer, the point rule); answers the failure's
    // text, or null on success.
    run: (call: () => Promise<unknown>, okText: string) => change(call, () => okText),
  };
}
