// The desktop program on Windows. The page is served by the same loopback server as browser mode
// (a random port, a random token) and shown by Microsoft Edge in app mode: a window of its own
// without tabs or address bar, with a browser profile of the program's own in the data folder
// (window\), so the shop's own Edge, its tabs and its extensions are never involved. The program
// ends when that window closes. Where Edge is missing the page opens in the default browser, and a
// small window of ours says so; closing that window ends the program.
//
// The same small window shows the steps of starting the shop's database server and, when one
// fails, what went wrong and what to do, until it is closed.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/open.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "platform/wide.hpp"
#include "shell/desktop.hpp"
#include "shell/http_server.hpp"
#include "db/config.hpp"

namespace kel {

namespace {

constexpr UINT kSetText = WM_APP + 1;   // lParam: a std::wstring* the window takes over
constexpr UINT kSetButtons = WM_APP + 2;  // the work is done: the buttons show, closing is allowed
constexpr UINT kClose = WM_APP + 3;
constexpr int kFirstButton = 100;

// A small window with a line of text and, once the work it reports on is done, buttons. It runs
// its own message loop on a thread of its own; the other threads only post to it.
class StatusWindow {
public:
    struct Button {
        std::string label;
        std::function<void()> onClick;  // empty: closes the window
    };

    explicit StatusWindow(const std::string& text) {
        ui_ = std::thread([this, text] { run(text); });
        std::unique_lock lk(mu_);
        cv_.wait(lk, [this] { return ready_; });
    }
    ~StatusWindow() {
        close();
        ui_.join();
    }
    StatusWindow(const StatusWindow&) = delete;
    StatusWindow& operator=(const StatusWindow&) = delete;

    bool shown() const { return hwnd_ != nullptr; }
    void setText(const std::string& text) { post(kSetText, new std::wstring(platform::widen(text))); }
    // Shows the final text with the buttons; from now on the user may close the window.
    void finish(const std::string& text, std::vector<Button> buttons) {
        {
            std::lock_guard lk(mu_);
            buttons_ = std::move(buttons);
        }
        setText(text);
        post(kSetButtons, nullptr);
    }
    void waitClosed() {
        std::unique_lock lk(mu_);
        cv_.wait(lk, [this] { return closed_; });
    }
    void close() { post(kClose, nullptr); }

private:
    void post(UINT msg, std::wstring* text) {
        if (!hwnd_ || !::PostMessageW(hwnd_, msg, 0, reinterpret_cast<LPARAM>(text))) delete text;
    }

    static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<StatusWindow*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
        switch (msg) {
            case WM_NCCREATE:
                ::SetWindowLongPtrW(h, GWLP_USERDATA,
                                    reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
                break;
            case kSetText: {
                std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lp));
                ::SetWindowTextW(self->label_, text->c_str());
                return 0;
            }
            case kSetButtons:
                self->showButtons(h);
                return 0;
            case kClose:
                ::DestroyWindow(h);
                return 0;
            case WM_COMMAND: {
                const int i = LOWORD(wp) - kFirstButton;
                std::function<void()> click;
                {
                    std::lock_guard lk(self->mu_);
                    if (i < 0 || i >= static_cast<int>(self->buttons_.size())) break;
                    click = self->buttons_[static_cast<size_t>(i)].onClick;
                }
                if (click) {
                    click();
                } else {
                    ::DestroyWindow(h);
                }
                return 0;
            }
            case WM_CLOSE:
                // While the work runs the window stays; afterwards closing it ends this step.
                if (self->working_) return 0;
                ::DestroyWindow(h);
                return 0;
            case WM_DESTROY:
                ::PostQuitMessage(0);
                return 0;
            default: break;
        }
        return ::DefWindowProcW(h, msg, wp, lp);
    }

    void showButtons(HWND h) {
        working_ = false;
        RECT rc;
        ::GetClientRect(h, &rc);
        std::lock_guard lk(mu_);
        int right = rc.right - 16;
        for (size_t i = buttons_.size(); i-- > 0;) {
            HWND b = ::CreateWindowExW(0, L"BUTTON", platform::widen(buttons_[i].label).c_str(),
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i + 1 == buttons_.size() ? BS_DEFPUSHBUTTON : 0),
                                       right - 140, rc.bottom - 48, 140, 32, h,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButton + static_cast<int>(i))),
                                       nullptr, nullptr);
            ::SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
            right -= 152;
        }
    }

    void run(const std::string& text) {
        const HINSTANCE inst = ::GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.hInstance = inst;
        wc.hIcon = ::LoadIconW(inst, MAKEINTRESOURCEW(1));
        wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"KelantraStatus";
        ::RegisterClassExW(&wc);
        NONCLIENTMETRICSW m{};
        m.cbSize = sizeof m;
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
        font_ = ::CreateFontIndirectW(&m.lfMessageFont);

        const int w = 560, h = 200;
        HWND win = ::CreateWindowExW(0, wc.lpszClassName, L"Kelantra", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                                     (::GetSystemMetrics(SM_CXSCREEN) - w) / 2, (::GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                                     w, h, nullptr, nullptr, inst, this);
        if (win) {
            RECT rc;
            ::GetClientRect(win, &rc);
            label_ = ::CreateWindowExW(0, L"STATIC", platform::widen(text).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 20, 20,
                                       rc.right - 40, rc.bottom - 84, win, nullptr, inst, nullptr);
            ::SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
            ::ShowWindow(win, SW_SHOWNORMAL);
            ::SetForegroundWindow(win);
        }
        {
            std::lock_guard lk(mu_);
            hwnd_ = win;
            ready_ = true;
        }
        cv_.notify_all();
        if (win) {
            MSG msg;
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
                if (::IsDialogMessageW(win, &msg)) continue;
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        ::DeleteObject(font_);
        {
            std::lock_guard lk(mu_);
            hwnd_ = nullptr;
            closed_ = true;
        }
        cv_.notify_all();
    }

    std::thread ui_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool ready_ = false, closed_ = false;
    std::atomic<bool> working_{true};
    std::atomic<HWND> hwnd_{nullptr};
    HWND label_ = nullptr;
    HFONT font_ = nullptr;
    std::vector<Button> buttons_;
};

// Microsoft Edge: where Windows registers it for starting by name, else where it installs itself.
std::optional<std::string> findEdge() {
    wchar_t buf[MAX_PATH * 2];
    DWORD size = sizeof buf;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        size = sizeof buf;
        if (::RegGetValueW(root, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe", nullptr,
                           RRF_RT_REG_SZ, nullptr, buf, &size) == ERROR_SUCCESS) {
            const std::string p = platform::narrow(buf);
            if (platform::isNonFolder(p)) return p;
        }
    }
    for (const char* base : {"ProgramFiles(x86)", "ProgramFiles", "LocalAppData"}) {
        const auto dir = platform::getenvCI(base);
        if (!dir || dir->empty()) continue;
        const std::string p =
            platform::pathText(platform::fsPath(*dir) / "Microsoft" / "Edge" / "Application" / "msedge.exe");
        if (platform::isNonFolder(p)) return p;
    }
    return std::nullopt;
}

}  // namespace

Result<std::unique_ptr<LocalServer>> startOwnServerInWindow(const Progress& alsoTo) {
    std::optional<StatusWindow> window;
    auto r = startOwnServer([&](const std::string& line) {
        alsoTo(line);
        // The window opens with the first step: a start that has nothing to prepare shows none.
        if (!window) {
            window.emplace(line);
        } else {
            window->setText(line);
        }
    });
    if (r) return r;
    const std::string failure = ownServerFailureText(r.error());
    if (!window) window.emplace(failure);
    if (window->shown()) {
        window->finish(failure, {{"Tutup", {}}});
        window->waitClosed();
    }
    return fail(failure);
}

Result<void> runDesktop(App& app) {
    HttpBridge bridge(app, ServeOptions{0, ""});
    KTRY_SET(const int port, bridge.bind());
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/?token=" + bridge.token();
    // The start-up hook runs before the page exists, so no operation can come before it.
    app.startup(nullptr);
    std::thread server([&bridge] { bridge.listen(); });

    Result<void> outcome;
    if (const auto edge = findEdge()) {
        const std::string profile = platform::pathText(platform::fsPath(dataDir()) / "window");
        auto pid = platform::startProcess({*edge,
                                           {"--app=" + url, "--user-data-dir=" + profile, "--no-first-run",
                                            "--no-default-browser-check", "--start-maximized"},
                                           {},
                                           -1});
        if (pid) {
            platform::waitProcessEnd(*pid, std::chrono::milliseconds(INFINITE));
        } else {
            outcome = fail("Microsoft Edge tidak bisa dibuka: " + pid.error().msg);
        }
    } else {
        auto open = [url] { (void)platform::openWithDesktop(url); };
        open();
        StatusWindow window("Kelantra terbuka di browser.");
        window.finish("Kelantra terbuka di browser (Microsoft Edge tidak ditemukan).\n\n" + url +
                          "\n\nTutup jendela ini untuk menghentikan Kelantra.",
                      {{"Buka lagi", open}, {"Tutup Kelantra", {}}});
        window.waitClosed();
    }
    bridge.stop();
    server.join();
    app.shutdown();
    return outcome;
}

}  // namespace kel
