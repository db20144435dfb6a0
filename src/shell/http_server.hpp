#pragma once
// Browser mode: the page and the operation table over a loopback HTTP server.
#include <functional>
#include <memory>
#include <string>

#include "app/app.hpp"

namespace kel {

struct ServeOptions {
    int port = 7788;  // 0 picks a free port
    std::string token;  // empty: KASIR_API_TOKEN, else a random one
};

class HttpBridge {
public:
    HttpBridge(App& app, ServeOptions opts);
    ~HttpBridge();
    // Binds 127.0.0.1; returns the port bound or an error.
    Result<int> bind();
    // Serves until stop(); blocking.
    void listen();
    void stop();
    const std::string& token() const { return token_; }
    int port() const { return port_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    App& app_;
    ServeOptions opts_;
    std::string token_;
    int port_ = 0;
};

// The report folder's file for a download name, or nullopt when the name would leave the folder
// or no such file exists.
std::optional<std::string> reportDownloadPath(const std::string& name);

}  // namespace kel
