// lilyhop_month_server: answers GET /month over HTTPS with the current month, or with a month
// given on the command line, for development and tests. Loopback only unless told otherwise.
// The system's cpp-httplib is a built library; its pkg-config flags turn on its TLS side.
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "SelfSignedCert.h"

namespace {

// A signal handler receives only the signal number, so it reaches the server through this pointer.
// It stays null until main has bound the port.
httplib::SSLServer* running = nullptr;

// Stopping the server makes listen_after_bind return in main, so Ctrl+C or SIGTERM ends the
// process with status 0.
void stopOnSignal(int) {
    if (running) running->stop();
}

// Uses the machine's local time zone. tm_mon counts from 0, so January's 0 becomes 1, matching the
// 1 to 12 that --month accepts.
int currentMonth() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mon + 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Answers GET /month over HTTPS with a month number, for development and tests."};
    std::string cert, key, makeCert, host = "127.0.0.1", reply;
    int port = 0;
    // 0 means no month was given; the range check on --month keeps a user from entering it.
    int month = 0;
    app.add_option("--cert", cert, "PEM certificate the server presents");
    app.add_option("--key", key, "PEM private key of that certificate");
    app.add_option("--make-cert", makeCert,
                   "make a certificate for localhost in this directory (cert.pem, key.pem) and use it");
    app.add_option("--month", month, "answer this month (default: the current month here)")->check(CLI::Range(1, 12));
    app.add_option("--reply", reply, "answer this exact body instead of a month (tests of bad replies)");
    app.add_option("--port", port, "port to listen on (0: a free one, printed at start)");
    app.add_option("--bind", host, "address to listen on");
    CLI11_PARSE(app, argc, argv);

    // The generated paths replace whatever --cert and --key were given.
    if (!makeCert.empty()) {
        std::filesystem::create_directories(makeCert);
        cert = (std::filesystem::path(makeCert) / "cert.pem").string();
        key = (std::filesystem::path(makeCert) / "key.pem").string();
        if (!lh::devcert::make("localhost", cert, key)) {
            std::fprintf(stderr, "could not make a certificate in %s\n", makeCert.c_str());
            return 1;
        }
        std::printf("certificate %s\n", cert.c_str());
    }
    if (cert.empty() || key.empty()) {
        std::fprintf(stderr, "give --cert and --key, or --make-cert DIR\n");
        return 2;
    }

    httplib::SSLServer server(cert.c_str(), key.c_str());
    if (!server.is_valid()) {
        std::fprintf(stderr, "the certificate or key could not be used\n");
        return 1;
    }
    // A non-empty --reply wins over --month, which wins over the clock. The clock is read per
    // request, so a server left running over a month's end answers the new month.
    server.Get("/month", [&](const httplib::Request&, httplib::Response& res) {
        const std::string body = !reply.empty() ? reply : std::to_string(month > 0 ? month : currentMonth());
        res.set_content(body, "text/plain");
    });
    // bind_to_port reports only success, while bind_to_any_port returns the port it chose, so both
    // are folded into one number: 8443 bound gives 8443, refused gives -1.
    const int bound =
        port > 0 ? (server.bind_to_port(host.c_str(), port) ? port : -1) : server.bind_to_any_port(host.c_str());
    if (bound <= 0) {
        std::fprintf(stderr, "could not listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::printf("listening on https://localhost:%d/month\n", bound);
    // The next call blocks, and piped output is buffered, so without this a script waiting for the
    // port would not see it.
    std::fflush(stdout);
    running = &server;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    server.listen_after_bind();
    return 0;
}
