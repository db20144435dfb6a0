#include "platform/net.hpp"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include "platform/wide.hpp"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kel::platform {

#ifdef _WIN32
// Winsock is started once and left running until the program ends.
void initSockets() {
    // A function-local static runs WSAStartup exactly once, even under concurrent first calls; a
    // failed start is not retried.
    static const bool started = [] {
        WSADATA d;
        return ::WSAStartup(MAKEWORD(2, 2), &d) == 0;
    }();
    (void)started;
}
#else
// POSIX sockets need no library start-up.
void initSockets() {}
#endif

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Returns 0 when getsockname fails, which freeLoopbackPort treats as having no port.
int boundPort(SocketId s) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

}  // namespace

#ifdef _WIN32

void closeSocket(SocketId s) { ::closesocket(s); }

bool setNonBlocking(SocketId s) {
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}

Socket openSocket(int family, int type, int protocol, bool nonBlocking) {
    initSockets();
    // Winsock sockets are not inherited by child processes unless asked for.
    Socket s{::WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT)};
    // If the switch to non-blocking fails, returning an empty Socket closes s through its handle.
    if (s && nonBlocking && !setNonBlocking(s.get())) return Socket{};
    return s;
}

int socketError() { return ::WSAGetLastError(); }
std::string socketErrorText(int err) { return windowsErrorText(static_cast<unsigned long>(err)); }
bool wouldBlock(int err) { return err == WSAEWOULDBLOCK; }
bool connectPending(int err) { return err == WSAEWOULDBLOCK || err == WSAEINPROGRESS; }
bool interrupted(int err) { return err == WSAEINTR; }
bool connectionRefused(int err) { return err == WSAECONNREFUSED; }

ptrdiff_t sendSome(SocketId s, const char* data, size_t n) {
    // Winsock takes an int length, so each call is capped at 1 GiB; with 3 GiB, one call sends at
    // most 1 GiB and the caller sends the rest.
    return ::send(s, data, static_cast<int>(std::min<size_t>(n, 1u << 30)), 0);
}
ptrdiff_t recvSome(SocketId s, char* buf, size_t n) {
    return ::recv(s, buf, static_cast<int>(std::min<size_t>(n, 1u << 30)), 0);
}
void shutdownWrite(SocketId s) { ::shutdown(s, SD_SEND); }

int pollSockets(pollfd* fds, size_t n, int timeoutMs) { return ::WSAPoll(fds, static_cast<ULONG>(n), timeoutMs); }

int finishConnect(SocketId s, std::chrono::milliseconds timeout) {
    // select, not WSAPoll: before Windows 10 2004 WSAPoll never reported a refused connection.
    fd_set w, e;
    FD_ZERO(&w);
    FD_ZERO(&e);
    FD_SET(s, &w);
    FD_SET(s, &e);
    // A negative timeout becomes an immediate check. For example, 2500 ms becomes tv {2, 500000}.
    const auto ms = std::max<int64_t>(0, timeout.count());
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    // Winsock ignores the first argument; a failed connect shows up in the exception set.
    const int r = ::select(0, nullptr, &w, &e, &tv);
    // -1 stands for a timeout and stays apart from the error codes returned below.
    if (r == 0) return -1;
    if (r < 0) return socketError();
    int err = 0;
    int len = sizeof err;
    ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
    return err;
}

Socket acceptConnection(SocketId listener) {
    Socket s{::accept(listener, nullptr, nullptr)};
    // Keeps acceptConnection's non-blocking promise on Windows; on failure the accepted socket is
    // closed.
    if (s && !setNonBlocking(s.get())) return Socket{};
    return s;
}

Waker::~Waker() {
    if (read_ != kNoSocket) closeSocket(read_);
}

Result<void> Waker::open() {
    Socket s = openSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP, true);
    if (!s) return fail(socketErrorText(socketError()));
    sockaddr_in a = loopback(0);
    if (::bind(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return fail(socketErrorText(socketError()));
    a = loopback(boundPort(s.get()));
    if (::connect(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return fail(socketErrorText(socketError()));
    // One socket serves as both ends, so the Windows destructor closes only read_.
    read_ = write_ = s.release();
    return {};
}

#else

void closeSocket(SocketId s) { ::close(s); }

bool setNonBlocking(SocketId s) {
    const int flags = ::fcntl(s, F_GETFL);
    return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

Socket openSocket(int family, int type, int protocol, bool nonBlocking) {
    // Close-on-exec and non-blocking are set when the socket is created, not by later fcntl calls.
    return Socket{::socket(family, type | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), protocol)};
}

int socketError() { return errno; }
std::string socketErrorText(int err) { return std::strerror(err); }
bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }
bool connectPending(int err) { return err == EINPROGRESS; }
bool interrupted(int err) { return err == EINTR; }
bool connectionRefused(int err) { return err == ECONNREFUSED; }

// MSG_NOSIGNAL makes a vanished peer yield -1 instead of raising SIGPIPE.
ptrdiff_t sendSome(SocketId s, const char* data, size_t n) { return ::send(s, data, n, MSG_NOSIGNAL); }
ptrdiff_t recvSome(SocketId s, char* buf, size_t n) { return ::recv(s, buf, n, 0); }
void shutdownWrite(SocketId s) { ::shutdown(s, SHUT_WR); }

int pollSockets(pollfd* fds, size_t n, int timeoutMs) { return ::poll(fds, n, timeoutMs); }

int finishConnect(SocketId s, std::chrono::milliseconds timeout) {
    // The deadline is fixed once, so a retry after EINTR waits only for the time that is left.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{s, POLLOUT, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (r == 0) return -1;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
        return err;
    }
}

// accept4 sets non-blocking and close-on-exec at accept time.
Socket acceptConnection(SocketId listener) { return Socket{::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)}; }

Waker::~Waker() {
    if (read_ != kNoSocket) ::close(read_);
    if (write_ != kNoSocket) ::close(write_);
}

Result<void> Waker::open() {
    int fds[2];
    // Both pipe ends are non-blocking, so wake never stalls on a full pipe and drain stops once
    // the pipe is empty.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return fail(std::strerror(errno));
    read_ = fds[0];
    write_ = fds[1];
    return {};
}

#endif

void Waker::wake() {
    // Calling wake before open succeeds does nothing.
    if (write_ == kNoSocket) return;
    const char c = 1;
#ifdef _WIN32
    ::send(write_, &c, 1, 0);
#else
    // A failed write means the pipe is full, and a full pipe already wakes the reader.
    [[maybe_unused]] auto n = ::write(write_, &c, 1);
#endif
}

void Waker::drain() {
    char buf[256];
#ifdef _WIN32
    // Reads until the non-blocking socket runs dry, so several wakes collapse into one.
    while (::recv(read_, buf, sizeof buf, 0) > 0) {
    }
#else
    while (::read(read_, buf, sizeof buf) > 0) {
    }
#endif
}

Result<Listener> listenLoopback(int port, bool nonBlocking) {
    Socket s = openSocket(AF_INET, SOCK_STREAM, 0, nonBlocking);
    if (!s) return fail(socketErrorText(socketError()));
#ifdef _WIN32
    // Another program must not take over a port we listen on (SO_REUSEADDR means that on Windows).
    int one = 1;
    ::setsockopt(s.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
#else
    // Lets a restarted program bind again to a port whose old connections are still in TIME_WAIT.
    int one = 1;
    ::setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
#endif
    sockaddr_in a = loopback(port);
    if (::bind(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s.get(), 128) != 0)
        return fail(socketErrorText(socketError()));
    // Reports the port actually bound; a request for port 0 returns the one the system chose.
    const int got = boundPort(s.get());
    return Listener{std::move(s), got};
}

bool loopbackAnswers(int port) {
    const Socket s = openSocket(AF_INET, SOCK_STREAM, 0, false);
    if (!s) return false;
    sockaddr_in a = loopback(port);
    // A blocking connect: true only when something accepted it. The probe socket closes on return.
    return ::connect(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

Result<int> freeLoopbackPort(int preferred) {
    // Tries preferred first, then 0; with preferred 0, both attempts ask the system.
    for (int want : {preferred, 0}) {
        const Socket s = openSocket(AF_INET, SOCK_STREAM, 0, false);
        if (!s) return fail("socket: " + socketErrorText(socketError()));
        sockaddr_in a = loopback(want);
        if (::bind(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) continue;
        // The probe socket closes on return, which frees the port for the caller.
        if (const int p = boundPort(s.get())) return p;
    }
    return fail("tidak ada port lokal yang bebas");
}

}  // namespace kel::platform
