// The desktop window: a GTK 3 window holding a WebKitGTK view of the embedded page. This file is
// its own loadable module (kelantra-desktop.so), so browser mode never loads GTK and WebKit; the
// program's own functions it calls are resolved from the program that loads it.
//
// The page is served from memory under the scheme kelantra:// and reaches the operation table
// through the script message handler "kelantra" (with reply): a message is the JSON text
// {"op": name, "args": [...]}, the reply the JSON text {"result": ...} or {"error": "..."} — the same
// bodies the HTTP bridge answers. Operations run on worker threads, several at once, so a slow one
// (a backup, a report) never freezes the window; their replies are handed back on the GTK main loop,
// the only thread that may touch GTK or WebKit.
#include "shell/desktop.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "common/workers.hpp"
#include "platform/open.hpp"
#include "shell/desktop_bridge.hpp"
#include "shell/page.hpp"

namespace kel {

namespace {

constexpr const char* kScheme = "kelantra";
constexpr const char* kPageURI = "kelantra://app/index.html";
constexpr const char* kHandler = "kelantra";

// Runs `fn` on the GTK main loop (at once when already there).
void onMainLoop(std::function<void()> fn) {
    if (g_main_context_is_owner(g_main_context_default())) return fn();
    // Queued, never run on the calling thread: g_main_context_invoke would run it right here when
    // no thread has taken the main loop yet (a worker that finishes before gtk_main() starts).
    auto* heap = new std::function<void()>(std::move(fn));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

// Test hook: with KEL_DESKTOP_PROBE set, the window reports its milestones on standard output and,
// when the page has shown its session, saves a picture of itself to the path the variable names.
struct Probe {
    bool on = false;
    std::string snapshotPath;
    bool snapshotTaken = false;

    void say(const std::string& line) const {
        if (!on) return;
        std::printf("[probe] %s\n", line.c_str());
        std::fflush(stdout);
    }
};

struct Desktop;

class GtkWindowContext final : public WindowContext {
public:
    explicit GtkWindowContext(Desktop& d) : d_(d) {}
    void setTitle(const std::string& title) override;
    Result<std::string> openFileDialog(const std::string& title,
                                       const std::vector<std::pair<std::string, std::string>>& filters) override;

private:
    Desktop& d_;
};

struct Desktop {
    App& app;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    GtkWindowContext ctx{*this};
    WorkerPool workers{8};
    std::atomic<bool> closing{false};
    std::thread::id mainThread = std::this_thread::get_id();
    Probe probe;
    bool maximised = false;

    explicit Desktop(App& a) : app(a) {}
};

// ---- window context -------------------------------------------------------------------------

void GtkWindowContext::setTitle(const std::string& title) {
    Desktop* d = &d_;
    onMainLoop([d, title] {
        if (d->window && !d->closing) gtk_window_set_title(GTK_WINDOW(d->window), title.c_str());
        d->probe.say("window-title " + title);
    });
}

// One open-file dialog, shared between the main loop (which shows it) and the worker waiting for
// the answer. The answer is given exactly once: a choice, a cancel, or the window going away.
struct FileDialogCall {
    std::promise<std::string> answer;
    std::atomic<bool> answered{false};
    void give(std::string path) {
        if (!answered.exchange(true)) answer.set_value(std::move(path));
    }
};

Result<std::string> GtkWindowContext::openFileDialog(const std::string& title,
                                                     const std::vector<std::pair<std::string, std::string>>& filters) {
    if (d_.closing) return std::string();
    if (std::this_thread::get_id() == d_.mainThread)
        return fail("dialog file tidak bisa dibuka dari thread jendela");
    auto call = std::make_shared<FileDialogCall>();
    std::future<std::string> chosen = call->answer.get_future();
    Desktop* d = &d_;
    onMainLoop([d, call, title, filters] {
        if (!d->window || d->closing) return call->give("");
        GtkWidget* dlg = gtk_file_chooser_dialog_new(title.c_str(), GTK_WINDOW(d->window), GTK_FILE_CHOOSER_ACTION_OPEN,
                                                     "_Batal", GTK_RESPONSE_CANCEL, "_Buka", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_window_set_modal(GTK_WINDOW(dlg), TRUE);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dlg), TRUE);
        for (const auto& [name, patterns] : filters) {
            GtkFileFilter* f = gtk_file_filter_new();
            gtk_file_filter_set_name(f, name.c_str());
            size_t start = 0;
            while (start <= patterns.size()) {
                size_t end = patterns.find(';', start);
                if (end == std::string::npos) end = patterns.size();
                std::string pat = patterns.substr(start, end - start);
                if (!pat.empty()) {
                    gtk_file_filter_add_pattern(f, pat.c_str());
                    // GTK patterns are case-sensitive; accept LOGO.PNG as well as logo.png.
                    gchar* upper = g_ascii_strup(pat.c_str(), -1);
                    gtk_file_filter_add_pattern(f, upper);
                    g_free(upper);
                }
                start = end + 1;
            }
            gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dlg), f);
        }
        auto* keep = new std::shared_ptr<FileDialogCall>(call);
        g_signal_connect_data(
            dlg, "response",
            G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer p) {
                auto& c = *static_cast<std::shared_ptr<FileDialogCall>*>(p);
                std::string path;
                if (response == GTK_RESPONSE_ACCEPT) {
                    if (gchar* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                        path = f;
                        g_free(f);
                    }
                }
                c->give(path);
                gtk_widget_destroy(GTK_WIDGET(dialog));
            }),
            keep, nullptr, GConnectFlags(0));
        // Destroyed without an answer (the main window closed under it): counts as cancelled.
        g_signal_connect_data(
            dlg, "destroy",
            G_CALLBACK(+[](GtkWidget*, gpointer p) { (*static_cast<std::shared_ptr<FileDialogCall>*>(p))->give(""); }),
            keep, [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<FileDialogCall>*>(p); },
            GConnectFlags(0));
        gtk_widget_show_all(dlg);
    });
    // The window may close before the dialog is even shown; then no answer will ever come.
    while (chosen.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
        if (d_.closing) return std::string();
    }
    return chosen.get();
}

// ---- the page from memory -------------------------------------------------------------------

void servePage(WebKitURISchemeRequest* request, gpointer) {
    const gchar* path = webkit_uri_scheme_request_get_path(request);
    std::string p = path ? path : "";
    if (p == "/" || p == "/index.html" || p.empty()) {
        std::string_view page = indexHtml();
        // The page is linked into the program and lives as long as it does: no copy needed.
        GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr);
        WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(stream, static_cast<gint64>(page.size()));
        webkit_uri_scheme_response_set_content_type(resp, "text/html; charset=utf-8");
        webkit_uri_scheme_response_set_status(resp, 200, "OK");
        webkit_uri_scheme_request_finish_with_response(request, resp);
        g_object_unref(resp);
        g_object_unref(stream);
        return;
    }
    GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "tidak ditemukan: %s", p.c_str());
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
}

// ---- the operation bridge -------------------------------------------------------------------

gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* d = static_cast<Desktop*>(data);
    // The handler exists in every frame of whatever the view shows: answer only our own page.
    const gchar* shown = d->view ? webkit_web_view_get_uri(d->view) : nullptr;
    if (!shown || !isOwnPageAddress(shown)) {
        d->probe.say(std::string("message-refused ") + (shown ? shown : ""));
        webkit_script_message_reply_return_error_message(reply, "pesan ditolak: bukan dari halaman aplikasi");
        return TRUE;
    }
    gchar* raw = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    std::string text = raw ? raw : "";
    g_free(raw);
    webkit_script_message_reply_ref(reply);
    JSCContext* jsctx = jsc_value_get_context(value);
    g_object_ref(jsctx);
    d->workers.submit([d, text, reply, jsctx] {
        std::string op;
        std::string answer = answerPageMessage(d->app, text, &op);
        onMainLoop([d, reply, jsctx, answer, op] {
            JSCValue* v = jsc_value_new_string(jsctx, answer.c_str());
            webkit_script_message_reply_return_value(reply, v);
            g_object_unref(v);
            webkit_script_message_reply_unref(reply);
            g_object_unref(jsctx);
            if (d->probe.on) d->probe.say("reply " + op + " " + answer.substr(0, 300));
        });
    });
    return TRUE;
}

// ---- navigation policy ----------------------------------------------------------------------

// Links, redirects, window.open and frames: the view stays on the program's own page; a web
// address the user clicked opens in the system browser, everything else is refused. Returns true
// when the navigation may load in the view.
bool allowNavigation(Desktop* d, WebKitNavigationAction* action, bool newWindow) {
    const gchar* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = raw ? raw : "";
    const Navigation what = navigationFor(uri, webkit_navigation_action_is_user_gesture(action));
    // A new window is never made, not even for the own page: there is one window.
    if (what == Navigation::Load && !newWindow) return true;
    d->probe.say("navigation-refused " + uri);
    if (what == Navigation::SystemBrowser) {
        if (auto r = platform::openWithDesktop(uri); !r)
            std::fprintf(stderr, "Error: alamat tidak bisa dibuka di browser: %s\n", r.error().msg.c_str());
    }
    return false;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (allowNavigation(static_cast<Desktop*>(data), action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION))
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

// window.open reaches here without a policy decision: no second view is ever created.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    allowNavigation(static_cast<Desktop*>(data), action, true);
    return nullptr;
}

// ---- window events --------------------------------------------------------------------------

void saveSnapshot(Desktop* d) {
    GdkWindow* gw = gtk_widget_get_window(d->window);
    if (!gw) return;
    int w = gdk_window_get_width(gw), h = gdk_window_get_height(gw);
    GdkPixbuf* pix = gdk_pixbuf_get_from_window(gw, 0, 0, w, h);
    if (!pix) return d->probe.say("snapshot-failed");
    GError* err = nullptr;
    if (gdk_pixbuf_save(pix, d->probe.snapshotPath.c_str(), "png", &err, nullptr)) {
        d->probe.say("snapshot " + std::to_string(w) + "x" + std::to_string(h) + " " + d->probe.snapshotPath);
        // Then the logo picker, as the settings screen calls it: its dialog must appear, and
        // closing the window while it is open must not leave the waiting call hanging.
        webkit_web_view_evaluate_javascript(
            d->view, R"(window.webkit.messageHandlers.kelantra.postMessage('{"op":"PilihLogo","args":[]}'); 0)", -1,
            nullptr, nullptr, nullptr, nullptr, nullptr);
    } else {
        d->probe.say(std::string("snapshot-failed ") + (err ? err->message : ""));
        if (err) g_error_free(err);
    }
    g_object_unref(pix);
}

// Probe only: from inside the page, several operations at once through the bridge and a round
// trip through the page's local storage (the sidebar keeps its folding there).
constexpr const char* kProbePageCheck = R"JS(
const h = window.webkit.messageHandlers.kelantra;
const ops = ["GetVersi", "GetSession", "GetDBInfo", "GetSetting", "GetVersi", "GetSession"];
const replies = await Promise.all(ops.map((op) => h.postMessage(JSON.stringify({ op, args: op === "GetSetting" ? ["nama_toko"] : [] }))));
const ok = replies.filter((r) => typeof r === "string" && JSON.parse(r).result !== undefined).length;
let storage;
try {
  localStorage.setItem("kelantra.probe", "1");
  storage = localStorage.getItem("kelantra.probe");
  localStorage.removeItem("kelantra.probe");
} catch (e) {
  storage = "ERR " + e;
}
// Then try to leave the page every way a page can: each must be refused and the page stay.
window.open("http://example.invalid/jendela-baru");
const tab = document.createElement("a");
tab.href = "http://example.invalid/tab-baru";
tab.target = "_blank";
document.body.appendChild(tab);
tab.click();
const frame = document.createElement("iframe");
frame.src = "http://example.invalid/bingkai";
frame.style.display = "none";
document.body.appendChild(frame);
const link = document.createElement("a");
link.href = "http://example.invalid/tautan";
document.body.appendChild(link);
link.click();
return JSON.stringify({ calls: ops.length, answered: ok, storage });
)JS";

void runProbePageCheck(Desktop* d) {
    webkit_web_view_call_async_javascript_function(
        d->view, kProbePageCheck, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* src, GAsyncResult* res, gpointer p) {
            auto* dd = static_cast<Desktop*>(p);
            GError* err = nullptr;
            JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
            if (!v) {
                dd->probe.say(std::string("page-check-failed ") + (err ? err->message : ""));
                if (err) g_error_free(err);
                return;
            }
            gchar* text = jsc_value_to_string(v);
            dd->probe.say(std::string("page-check ") + (text ? text : ""));
            g_free(text);
            g_object_unref(v);
        },
        d);
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent ev, gpointer data) {
    auto* d = static_cast<Desktop*>(data);
    if (ev != WEBKIT_LOAD_FINISHED) return;
    // The document is ready: the window takes the whole screen.
    if (!d->maximised) {
        d->maximised = true;
        gtk_window_maximize(GTK_WINDOW(d->window));
    }
    d->probe.say(std::string("loaded ") + (webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : ""));
    if (d->probe.on) runProbePageCheck(d);
}

void onTitleChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* d = static_cast<Desktop*>(data);
    const gchar* t = webkit_web_view_get_title(view);
    std::string title = t ? t : "";
    d->probe.say("document-title " + title);
    // Once the page shows its session, give it a moment to draw, then take the picture.
    if (!d->probe.snapshotPath.empty() && !d->probe.snapshotTaken && title.rfind("Kelantra v", 0) == 0) {
        d->probe.snapshotTaken = true;
        g_timeout_add(
            1500,
            [](gpointer p) -> gboolean {
                saveSnapshot(static_cast<Desktop*>(p));
                return G_SOURCE_REMOVE;
            },
            d);
    }
}

gboolean onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* d = static_cast<Desktop*>(data);
    d->probe.say("web-process-terminated " + std::to_string(static_cast<int>(reason)));
    std::fprintf(stderr, "Error: tampilan halaman berhenti (kode %d)\n", static_cast<int>(reason));
    return FALSE;
}

bool hasRenderNode() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

void onDestroy(GtkWidget*, gpointer data) {
    auto* d = static_cast<Desktop*>(data);
    d->closing = true;
    d->window = nullptr;
    gtk_main_quit();
}

Result<void> runWindow(App& app) {
    // WebKit's DMA-BUF renderer needs a GPU render node; without one (virtual machines, remote or
    // virtual displays) it leaves the window blank, so fall back to shared-memory rendering. A value
    // the user set is left alone.
    if (!std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER") && !hasRenderNode())
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    if (!gtk_init_check(nullptr, nullptr))
        return fail("tidak ada layar untuk membuka jendela; jalankan dengan --serve untuk mode browser");

    Desktop d(app);
    if (const char* p = std::getenv("KEL_DESKTOP_PROBE"); p && *p) {
        d.probe.on = true;
        if (std::string(p) != "1") d.probe.snapshotPath = p;
    }

    WebKitWebContext* webctx = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(webctx, kScheme, servePage, nullptr, nullptr);
    WebKitSecurityManager* sec = webkit_web_context_get_security_manager(webctx);
    webkit_security_manager_register_uri_scheme_as_secure(sec, kScheme);

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandler, nullptr))
        return fail("jembatan halaman tidak bisa dipasang");
    g_signal_connect(ucm, (std::string("script-message-with-reply-received::") + kHandler).c_str(), G_CALLBACK(onMessage), &d);

    d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(d.window), "Kelantra");
    gtk_window_set_default_size(GTK_WINDOW(d.window), 1280, 800);
    GdkGeometry hints{};
    hints.min_width = 1024;
    hints.min_height = 700;
    gtk_window_set_geometry_hints(GTK_WINDOW(d.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "window { background-color: rgba(15,23,42,1); }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(d.window), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    d.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", ucm, "web-context", webctx, nullptr));
    g_object_unref(ucm);
    GdkRGBA bg{15 / 255.0, 23 / 255.0, 42 / 255.0, 1.0};
    webkit_web_view_set_background_color(d.view, &bg);
    WebKitSettings* settings = webkit_web_view_get_settings(d.view);
    webkit_settings_set_enable_developer_extras(settings, std::getenv("KEL_DEVTOOLS") != nullptr);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // The probe's page check opens windows from script to show that the window policy refuses them.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, d.probe.on);
    gtk_container_add(GTK_CONTAINER(d.window), GTK_WIDGET(d.view));

    g_signal_connect(d.view, "decide-policy", G_CALLBACK(onDecidePolicy), &d);
    g_signal_connect(d.view, "create", G_CALLBACK(onCreate), &d);
    g_signal_connect(d.view, "load-changed", G_CALLBACK(onLoadChanged), &d);
    g_signal_connect(d.view, "notify::title", G_CALLBACK(onTitleChanged), &d);
    g_signal_connect(d.view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), &d);
    g_signal_connect(d.window, "destroy", G_CALLBACK(onDestroy), &d);

    // Ctrl+C or a stop signal closes the window the normal way, so the shut-down hook runs.
    auto closeWindow = +[](gpointer p) -> gboolean {
        auto* dd = static_cast<Desktop*>(p);
        if (dd->window) gtk_widget_destroy(dd->window);
        return G_SOURCE_CONTINUE;
    };
    guint sigint = g_unix_signal_add(SIGINT, closeWindow, &d);
    guint sigterm = g_unix_signal_add(SIGTERM, closeWindow, &d);
    // A second start of the program on the same data folder asks this window to come forward.
    guint sigusr1 = g_unix_signal_add(
        SIGUSR1,
        +[](gpointer p) -> gboolean {
            auto* dd = static_cast<Desktop*>(p);
            if (dd->window) gtk_window_present(GTK_WINDOW(dd->window));
            dd->probe.say("window-presented");
            return G_SOURCE_CONTINUE;
        },
        &d);
    // Ctrl+Q closes the window, as in other desktop programs; the page never sees that key.
    g_signal_connect(d.window, "key-press-event",
                     G_CALLBACK(+[](GtkWidget* w, GdkEventKey* ev, gpointer) -> gboolean {
                         const auto mods = ev->state & gtk_accelerator_get_default_mod_mask();
                         if (mods != GDK_CONTROL_MASK || gdk_keyval_to_lower(ev->keyval) != GDK_KEY_q) return FALSE;
                         gtk_widget_destroy(w);
                         return TRUE;
                     }),
                     nullptr);

    // The start-up hook runs before the page exists, so no operation can come before it.
    app.startup(&d.ctx);

    gtk_widget_show_all(d.window);
    webkit_web_view_load_uri(d.view, kPageURI);
    d.probe.say("window-open");
    gtk_main();

    g_source_remove(sigint);
    g_source_remove(sigterm);
    g_source_remove(sigusr1);
    app.shutdown();
    d.workers.stop();
    d.probe.say("shutdown");
    return {};
}

Result<std::unique_ptr<LocalServer>> startInWindow(const Progress& alsoTo) {
    if (!gtk_init_check(nullptr, nullptr))
        return fail("tidak ada layar untuk membuka jendela; jalankan dengan --serve untuk mode browser");

    struct Step {
        GtkWidget* window = nullptr;
        GtkWidget* label = nullptr;
        GtkWidget* spinner = nullptr;
        GtkWidget* close = nullptr;
        bool working = true;
        std::optional<Result<std::unique_ptr<LocalServer>>> result;
    } st;
    st.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(st.window), "Kelantra");
    gtk_window_set_default_size(GTK_WINDOW(st.window), 520, 160);
    gtk_window_set_position(GTK_WINDOW(st.window), GTK_WIN_POS_CENTER);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(box), 20);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    st.spinner = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(st.spinner));
    st.label = gtk_label_new("Menyiapkan database…");
    gtk_label_set_line_wrap(GTK_LABEL(st.label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(st.label), 70);
    gtk_label_set_selectable(GTK_LABEL(st.label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(st.label), 0);
    gtk_box_pack_start(GTK_BOX(row), st.spinner, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), st.label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), row, TRUE, TRUE, 0);
    st.close = gtk_button_new_with_label("Tutup");
    gtk_widget_set_halign(st.close, GTK_ALIGN_END);
    gtk_box_pack_end(GTK_BOX(box), st.close, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(st.window), box);
    // While the work runs the window stays; afterwards closing it ends this step.
    g_signal_connect(st.window, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer p) -> gboolean {
                         return static_cast<Step*>(p)->working ? TRUE : FALSE;
                     }),
                     &st);
    g_signal_connect(st.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
    g_signal_connect(st.close, "clicked",
                     G_CALLBACK(+[](GtkButton*, gpointer p) { gtk_widget_destroy(static_cast<Step*>(p)->window); }), &st);
    gtk_widget_show_all(st.window);
    gtk_widget_hide(st.close);

    std::thread worker([&st, &alsoTo] {
        auto r = startOwnServer([&st, &alsoTo](const std::string& line) {
            alsoTo(line);
            onMainLoop([&st, line] { gtk_label_set_text(GTK_LABEL(st.label), line.c_str()); });
        });
        const bool ok = r.has_value();
        const std::string failure = ok ? "" : ownServerFailureText(r.error());
        // Read by the main thread only after joining this one.
        if (ok) {
            st.result = std::move(r);
        } else {
            st.result = fail(failure);
        }
        onMainLoop([&st, ok, failure] {
            st.working = false;
            if (ok) {
                gtk_widget_destroy(st.window);
                return;
            }
            gtk_spinner_stop(GTK_SPINNER(st.spinner));
            gtk_widget_hide(st.spinner);
            gtk_label_set_text(GTK_LABEL(st.label), failure.c_str());
            gtk_widget_show(st.close);
        });
    });
    gtk_main();
    worker.join();
    // Events still queued for the closed window are dropped before the main window opens.
    while (gtk_events_pending()) gtk_main_iteration();
    return std::move(*st.result);
}

}  // namespace

}  // namespace kel

// The module's one exported name.
extern "C" __attribute__((visibility("default"))) const kel::DesktopModule kel_desktop_module{&kel::runWindow,
                                                                                                &kel::startInWindow};
