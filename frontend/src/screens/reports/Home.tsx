// The home screen: the day at a glance (cards, the seven-day chart, best sellers, latest sales, low
// stock) and a tile for every module.
import { Coins, PackageSearch, RefreshCw, ScanLine, TrendingUp, Wallet } from "lucide-preact";
import { api, runtimeMode, type DashboardStats } from "../../api";
import { useLoad } from "../../components/useLoad";
import { KeyCap } from "../../components/KeyCap";
import { Money, Num } from "../../components/Num";
import { fmtHeaderDate, fmtNum, fmtRp, timePart } from "../../format";
import { useFrame } from "../../frame";
import type { IconType } from "../../nav";
import { Panel } from "./parts";
import { dashboardCards, grafikBars, type CardKey, moduleGroups, moduleHint, runtimeLabel, topBarWidth } from "./home";

const CARD_LOOKS: Record<CardKey, { icon: IconType; tone: string }> = {
  omzet: { icon: Coins, tone: "amber" },
  rata: { icon: Wallet, tone: "" },
  minggu: { icon: TrendingUp, tone: "green" },
  perhatian: { icon: PackageSearch, tone: "" },
};

function WeekChart({ s }: { s: DashboardStats | null }) {
  if (!s)
    return (
      <div class="week-chart loading">
        {Array.from({ length: 7 }, () => (
          <div class="week-col">
            <div class="week-bar-area">
              <div class="week-strip" />
            </div>
          </div>
        ))}
      </div>
    );
  return (
    <div class="week-chart">
      {grafikBars(s.grafik).map((b, i) => (
        <div class="week-col" title={b.tooltip}>
          <div class="week-bar-area">
            <div class={`week-bar${b.today ? " today" : ""}`} style={{ height: `${b.height}%`, animationDelay: `${i * 0.05}s` }}>
              <span class="week-trx num">{fmtNum(b.trx)} trx</span>
            </div>
          </div>
          <div class="week-day num">{b.hari}</div>
        </div>
      ))}
    </div>
  );
}

export function Home() {
  const { session, navigate } = useFrame();
  const home = useLoad(() => Promise.all([api.GetDashboard(""), api.RecentSales(8)]), []);
  // A failed load shows its red box in place of the figures.
  const [s, recentRows] = home.error === null && home.data ? home.data : [null, null];
  const recent = recentRows ?? [];
  const top = s?.topProduk ?? [];
  const low = s?.stokRendah ?? [];
  return (
    <div class="home">
      <section class="hero scanlines">
        <div class="hero-text">
          <div class="label hero-caption">
            {fmtHeaderDate(new Date())} · Shift {session.shift}
          </div>
          <h1 class="hero-title">
            {session.logoToko ? (
              <>
                <img class="hero-logo" src={session.logoToko} alt="" /> {session.namaToko}
              </>
            ) : (
              "MENU UTAMA"
            )}
          </h1>
          <p class="hero-hello">
            Halo {session.kasir} — pilih modul di bawah atau tekan <span class="amber num">F10</span> untuk langsung ke meja kasir.
          </p>
        </div>
        <div class="hero-actions">
          <button class="btn" onClick={home.reload} disabled={home.loading}>
            <RefreshCw size={13} class={home.loading ? "spin" : ""} /> Muat Ulang
          </button>
          <button class="btn primary" onClick={() => navigate("kasir")}>
            <ScanLine size={14} /> Buka Kasir · F10
          </button>
        </div>
      </section>

      {home.error !== null ? (
        <div class="red-box" role="alert">
          Gagal membaca data dari database.
          <div class="muted">Jalankan aplikasi desktop Kelantra supaya database MySQL aktif, lalu tekan Muat Ulang.</div>
        </div>
      ) : null}

      <div class="home-cards">
        {dashboardCards(home.loading ? null : s).map((c) => {
          const { icon: Icon, tone } = CARD_LOOKS[c.key];
          return (
            <div class={`home-card ${c.alert ? "red" : tone}`} data-card={c.key}>
              <div class="home-card-head">
                <span class="label">{c.label}</span>
                <Icon size={16} />
              </div>
              <div class="home-card-value num">{c.value}</div>
              <div class="home-card-caption">{c.caption}</div>
            </div>
          );
        })}
      </div>

      <section class="modules">
        <div class="modules-head">
          <span class="label">Modul Aplikasi</span>
          <span class="panel-hint">{moduleHint()}</span>
        </div>
        {moduleGroups().map((g) => (
          <div class="module-group">
            <div class="module-group-head">
              <span class="label">{g.label}</span>
              <span class="module-rule" />
            </div>
            <div class="module-tiles">
              {g.items.map((it) => {
                const Icon = it.icon;
                return (
                  <button class="module-tile" data-key={it.key} onClick={() => navigate(it.key)}>
                    <span class="module-icon">
                      <Icon size={16} />
                    </span>
                    <span class="module-text">
                      <span class="module-label">
                        {it.label} <span class="dot-ok" title="Sudah berfungsi" />
                      </span>
                      <span class="module-desc">{it.desc}</span>
                    </span>
                  </button>
                );
              })}
            </div>
          </div>
        ))}
      </section>

      <div class="home-grid">
        <Panel title="Penjualan 7 Hari Terakhir" hint={s ? `Total ${fmtRp(s.omzet7Hari)}` : undefined} class="week-panel">
          <WeekChart s={home.loading ? null : s} />
        </Panel>
        <Panel title="Produk Terlaris" hint="30 hari">
          {top.length === 0 ? (
            <div class="panel-empty">Belum ada penjualan 30 hari terakhir.</div>
          ) : (
            <ol class="top-list">
              {top.map((t, i) => (
                <li>
                  <div class="top-line">
                    <span class="num muted">{i + 1}.</span>
                    <span class="top-name">{t.nama}</span>
                    <Money value={t.total} />
                  </div>
                  <div class="top-bar">
                    <div style={{ width: `${topBarWidth(t.total, top[0]?.total ?? 0)}%` }} />
                  </div>
                  <div class="sub num">
                    {fmtNum(t.qty)} terjual · {t.kode}
                  </div>
                </li>
              ))}
            </ol>
          )}
        </Panel>
        <Panel title="Transaksi Terakhir" hint={`${recent.length} baris`}>
          <table class="grid compact">
            <thead>
              <tr>
                <th>No. Struk</th>
                <th>Waktu</th>
                <th>Kasir</th>
                <th>Metode</th>
                <th class="right">Total</th>
              </tr>
            </thead>
            <tbody>
              {recent.length === 0 ? (
                <tr>
                  <td class="empty-row" colSpan={5}>
                    Belum ada transaksi tercatat.{" "}
                    <a href="#/kasir" onClick={(e) => (e.preventDefault(), navigate("kasir"))}>
                      Mulai transaksi
                    </a>
                  </td>
                </tr>
              ) : null}
              {recent.map((r) => (
                <tr>
                  <td class="num">{r.no}</td>
                  <td class="num">{timePart(r.waktu)}</td>
                  <td>{r.kasir}</td>
                  <td>{r.metode}</td>
                  <td class="right">
                    <Money value={r.total} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </Panel>
        <Panel
          title="Stok Menipis"
          hint={<span class={s && s.stokMenipis > 0 ? "red" : ""}>{`${fmtNum(s?.stokMenipis ?? 0)} produk di bawah minimum`}</span>}
        >
          {low.length === 0 ? (
            <div class="panel-empty">Semua stok di atas batas minimum.</div>
          ) : (
            <ul class="low-list">
              {low.map((l) => (
                <li>
                  <span>{l.nama}</span>
                  <span class="num red">
                    <Num value={l.stok} /> / <Num value={l.stokMin} />
                  </span>
                </li>
              ))}
            </ul>
          )}
        </Panel>
      </div>

      <footer class="home-foot">
        <span>
          {runtimeLabel(runtimeMode() === "desktop")} · {session.namaToko}
        </span>
        <span>
          Tekan <KeyCap k="F10" tone="amber" /> untuk masuk / keluar meja kasir
        </span>
      </footer>
    </div>
  );
}
