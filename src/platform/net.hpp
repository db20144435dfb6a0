#pragma once
// TCP and UDP sockets on both systems: the BSD calls where they agree, and these wrappers where
// they differ (Winsock's SOCKET type, its error codes, WSAPoll, no pipes to poll). The program's
// loopback server, the network printer and the database server's port checks use them.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#endif

#include <chrono>
#include <cstddef>
#include <string>

#include "common/handle.hpp"
#include "common/result.hpp"

namespace kel::platform {

#ifdef _WIN32
using SocketId = SOCKET;
inline constexpr SocketId kNoSocket = INVALID_SOCKET;
#else
using SocketId = int;
inline constexpr SocketId kNoSocket = -1;
#endif

// Starts the socket library (Winsock) once; the functions below do it themselves, a name lookup
// (getaddrinfo) before any of them needs it called first.
void initSockets();

void closeSocket(SocketId s);
// An open socket, closed when its owner goes away.
using Socket = Handle<SocketId, closeSocket, kNoSocket>;

// A new socket (Winsock started first where needed), not inherited by child processes, and
// non-blocking when asked.
Socket openSocket(int family, int type, int protocol, bool nonBlocking);
bool setNonBlocking(SocketId s);

// The last socket error of this thread, and what the callers tell apart in it.
int socketError();
std::string socketErrorText(int err);
bool wouldBlock(int err);        // nothing to read, or no room to write, now
bool connectPending(int err);    // a non-blocking connect under way
bool interrupted(int err);       // a signal came in (never on Windows)
bool connectionRefused(int err);

// send and recv of as many bytes as go now; -1 on an error (socketError), recv 0 at the end.
// A peer that went away never raises SIGPIPE.
ptrdiff_t sendSome(SocketId s, const char* data, size_t n);
ptrdiff_t recvSome(SocketId s, char* buf, size_t n);
void shutdownWrite(SocketId s);

// poll over sockets (WSAPoll on Windows); the result as poll's.
int pollSockets(pollfd* fds, size_t n, int timeoutMs);

// Waits for a non-blocking connect to end: 0 when connected, the connection's error code, or -1
// when `timeout` passed first.
int finishConnect(SocketId s, std::chrono::milliseconds timeout);

// A TCP listener on 127.0.0.1 (port 0: one the system hands out), with the port it got.
struct Listener {
    Socket socket;
    int port = 0;
};
Result<Listener> listenLoopback(int port, bool nonBlocking);
// The next waiting connection, non-blocking; an empty socket when there is none.
Socket acceptConnection(SocketId listener);

// Whether something accepts TCP connections on 127.0.0.1:port.
bool loopbackAnswers(int port);
// A loopback port nobody listens on: `preferred` when it is free, else one the system hands out.
Result<int> freeLoopbackPort(int preferred = 0);

// Wakes a thread that waits in pollSockets, from any thread: a pipe where pipes can be polled, a
// UDP socket that sends to itself on Windows.
class Waker {
public:
    Waker() = default;
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;
    Result<void> open();
    SocketId pollable() const { return read_; }
    void wake();
    void drain();

private:
    SocketId read_ = kNoSocket;
    SocketId write_ = kNoSocket;
};

}  // namespace kel::platform
