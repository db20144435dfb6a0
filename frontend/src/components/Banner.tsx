// The outcome of a screen's last action, under its toolbar; stays until the next action.
export interface Msg {
  ok: boolean;
  text: string;
}

export function Banner({ msg }: { msg: Msg | null | undefined }) {
  if (!msg) return null;
  return (
    <div class={`banner ${msg.ok ? "ok" : "fail"}`} role={msg.ok ? "status" : "alert"}>
      {msg.text}
    </div>
  );
}
