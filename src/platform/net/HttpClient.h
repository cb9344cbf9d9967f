#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/time/Routine.h"

namespace lh {

/// A GET request. Only `https://` URLs are sent.
struct HttpRequest {
    std::string url;
    /// The whole exchange, connection included, in seconds.
    float timeoutSeconds = 30;
};

/// How a request ended. `body` is empty unless `ok`.
struct HttpResponse {
    /// A reply with status 200 whose body fitted under the client's limit.
    bool ok = false;
    long status = 0;
    std::string body;
    /// Why it failed, for the debug log (empty when ok).
    std::string error;
};

struct HttpClientOptions {
    /// A PEM file of certificates trusted besides the system's (empty: the system's alone).
    std::string caFile;
    /// Replies longer than this are not replies: the transfer stops there and fails.
    size_t bodyLimit = 256;
};

/// HTTPS GET on a worker thread. The main thread never waits: send() returns at once, and the
/// request's AsyncOp completes inside update(), which the engine calls once a frame, so a
/// routine waiting on it resumes on the main thread like any other.
///
/// Every request verifies the server's certificate and host name, refuses plain HTTP (also
/// behind a redirect), keeps no cookies, uses no proxy and sends only the request line and the
/// Host header. A failed request (refused, unreachable, timed out, not 200, too long) writes
/// one debug-log line naming the URL and the reason.
class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    /// Stops every transfer under way; their operations never complete.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    AsyncOp<HttpResponse> send(HttpRequest request);
    /// Completes the operations of every request that has ended since the last call.
    void update();
    /// Requests sent whose operations have not completed yet.
    size_t pending() const;

    /// Told of every answer as update() hands it over, in that order: what a recording of the
    /// run keeps, since the network is the one thing a run cannot take again.
    void setObserver(std::function<void(const HttpResponse&)> observer);
    /// From now on nothing goes out: the requests wait, in the order sent, and update() asks
    /// `script` for the next answer due in this frame until it has none (a replay hands back
    /// what the recorded run was given, in the frame it was given it).
    void answerFrom(std::function<std::optional<HttpResponse>()> script);

private:
    void handOver(AsyncOp<HttpResponse>& op, HttpResponse response, const std::string& url);

    struct Worker;
    std::unique_ptr<Worker> worker_;
    std::function<void(const HttpResponse&)> observer_;
    std::function<std::optional<HttpResponse>()> script_;
    struct Waiting {
        AsyncOp<HttpResponse> op;
        std::string url;
    };
    std::deque<Waiting> scripted_;
};

}  // namespace lh
