#pragma once
// Servers on loopback for the HTTP client's tests: a real HTTPS server with a certificate made
// for the test, and a listener that takes connections and never says a word.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SelfSignedCert.h"
#include "TempDir.h"

namespace lh::test {

/// Answers GET /month with whatever the test last set, over HTTPS with a fresh certificate for
/// `certHost` (the file the client is told to trust is `certFile()`).
class HttpsTestServer {
public:
    explicit HttpsTestServer(std::string certHost = "localhost") : dir_("https") {
        cert_ = (dir_ / "cert.pem").string();
        key_ = (dir_ / "key.pem").string();
        if (!devcert::make(certHost, cert_, key_, 1)) throw std::runtime_error("no test certificate");
        server_ = std::make_unique<httplib::SSLServer>(cert_.c_str(), key_.c_str());
        server_->Get("/month", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            headers_.clear();
            for (const auto& [name, value] : req.headers)
                if (name.rfind("REMOTE_", 0) != 0 && name.rfind("LOCAL_", 0) != 0) headers_.push_back(name);
            // Offered to every client; one that keeps cookies would send it back.
            res.set_header("Set-Cookie", "visited=1; Path=/");
            if (!redirect_.empty()) {
                res.set_redirect(redirect_);
                return;
            }
            res.status = status_;
            if (headerBytes_ > 0) res.set_header("X-Padding", std::string(headerBytes_, 'p'));
            res.set_content(body_, "text/plain");
        });
        // One request per connection: a client's idle connection never holds up the server's end.
        server_->set_keep_alive_max_count(1);
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the test server cannot listen");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 5000 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpsTestServer() {
        server_->stop();
        thread_.join();
    }

    void reply(std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        status_ = status;
        redirect_.clear();
    }
    /// Every reply from now on carries a header line of about this many bytes.
    void padHeader(size_t bytes) {
        std::lock_guard lock(mutex_);
        headerBytes_ = bytes;
    }
    void redirectTo(std::string location) {
        std::lock_guard lock(mutex_);
        redirect_ = std::move(location);
    }
    /// The header names of the last request (the server's own address entries left out).
    std::vector<std::string> lastHeaders() {
        std::lock_guard lock(mutex_);
        return headers_;
    }
    int port() const { return port_; }
    std::string root() const { return "https://localhost:" + std::to_string(port_); }
    const std::string& certFile() const { return cert_; }

private:
    TempDir dir_;
    std::string cert_, key_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::string body_;
    int status_ = 200;
    std::string redirect_;
    size_t headerBytes_ = 0;
    std::vector<std::string> headers_;
};

/// A port on loopback where the kernel completes every connection and nobody ever answers:
/// a TLS handshake started there waits for ever.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("the silent listener cannot listen");
        port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::string root() const { return "https://localhost:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace lh::test
