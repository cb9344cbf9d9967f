#include "platform/net/HttpClient.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <unordered_map>
#else
#include <curl/curl.h>
#include <dlfcn.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace lh {

namespace {
// A request that has ended, its reply waiting for the main thread to complete its operation.
struct EndedRequest {
    AsyncOp<HttpResponse> op;
    HttpResponse response;
    // Kept for the log line alone, since the Transfer that held the request is gone by the time
    // update() runs.
    std::string url;
};
}  // namespace

#ifndef __EMSCRIPTEN__

namespace {

// A certificate file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kCaFileLimit = 1 << 20;
// How long the worker sleeps when nothing is happening; a new request or the end wakes it.
constexpr int kIdlePollMs = 1000;

/// libcurl, loaded by the first client's worker thread rather than linked: the library and the
/// two dozen it brings (TLS, compression, name lookup, Kerberos, LDAP ...) took about 4 ms to map
/// and start before every start's first line ran, and a game that asks no server never uses them.
struct Curl {
    std::string problem;  // empty: loaded, every function found
    void* library = nullptr;
    CURLcode (*global_init)(long) = nullptr;
    void (*global_cleanup)() = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;

    Curl() {
        library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            problem = "libcurl cannot be loaded: ";
            problem += why ? why : "not found";
            return;
        }
        find(global_init, "curl_global_init");
        find(global_cleanup, "curl_global_cleanup");
        find(easy_init, "curl_easy_init");
        find(easy_setopt, "curl_easy_setopt");
        find(easy_getinfo, "curl_easy_getinfo");
        find(easy_cleanup, "curl_easy_cleanup");
        find(easy_strerror, "curl_easy_strerror");
        find(multi_init, "curl_multi_init");
        find(multi_add_handle, "curl_multi_add_handle");
        find(multi_remove_handle, "curl_multi_remove_handle");
        find(multi_perform, "curl_multi_perform");
        find(multi_info_read, "curl_multi_info_read");
        find(multi_poll, "curl_multi_poll");
        find(multi_wakeup, "curl_multi_wakeup");
        find(multi_cleanup, "curl_multi_cleanup");
        find(slist_append, "curl_slist_append");
        if (problem.empty()) global_init(CURL_GLOBAL_DEFAULT);
    }
    ~Curl() {
        if (problem.empty()) global_cleanup();
        // The library stays mapped: handlers it registered may still run at exit.
    }

    template <typename F>
    void find(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(library, name));
        if (f || !problem.empty()) return;
        problem = "libcurl has no ";
        problem += name;
    }
};

/// Loaded and set up once, by the first worker that asks (global set-up is not thread-safe in
/// libcurl; a function-local static is made once whichever thread comes first).
const Curl& curl() {
    static Curl loaded;
    return loaded;
}

bool startsWithHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

/// The certificates of a PEM file, read with a bound; an empty list and one log line when the
/// file is missing, too large or holds none.
std::vector<X509Ptr> loadCertificates(const std::string& path) {
    std::vector<X509Ptr> certs;
    if (path.empty()) return certs;
    std::error_code ec;
    // file_size() reports a failure as the largest possible value and sets ec, so a file that
    // vanishes between the two calls is refused too. ec has to be tested last, after both calls
    // have written it.
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kCaFileLimit || ec) {
        debugLog::line("http: " + path + ": not a certificate file of at most 1 MB; trusting the system's only");
        return certs;
    }
    std::ifstream in(path, std::ios::binary);
    std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The BIO reads straight from pem's memory without copying it, so pem must stay alive and
    // unchanged until BIO_free().
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return certs;
    // The reader returns null at the end of the data and also at a block it can't parse; the
    // certificates read before that point are kept.
    while (X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
        certs.emplace_back(x);
    BIO_free(bio);
    if (certs.empty()) debugLog::line("http: " + path + ": no PEM certificate in it; trusting the system's only");
    return certs;
}

}  // namespace

struct HttpClient::Worker {
    struct Transfer {
        HttpRequest request;
        AsyncOp<HttpResponse> op;
        CURL* easy = nullptr;
        std::string body;
        bool tooLong = false;
        size_t limit = 0;
        size_t headerBytes = 0;
        bool headerTooLong = false;
        bool headersDone = false;
    };

    /// A month's reply needs a few hundred bytes of header; a server sending more is not one.
    static constexpr size_t kMaxHeaderBytes = 16 * 1024;

    HttpClientOptions options;
    std::vector<X509Ptr> extraCerts;
    CURLM* multi = nullptr;
    std::thread thread;
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;  // sent, not yet taken by the worker
    using Ended = EndedRequest;
    std::vector<Ended> finished;  // ended, not yet completed
    // Raised in send() and lowered in update(), so it covers requests not yet taken, under way,
    // and ended but not yet handed over.
    size_t pendingCount = 0;

    // Set by the worker thread under `mutex` once curl is there (or cannot be): until then a
    // request waits in `incoming`, and nobody wakes the worker.
    bool started = false;

    explicit Worker(HttpClientOptions o) : options(std::move(o)) {
        thread = std::thread([this] {
            if (start()) run();
        });
    }

    ~Worker() {
        stopping = true;
        {
            std::lock_guard lock(mutex);
            if (started && multi) curl().multi_wakeup(multi);
        }
        thread.join();
        if (multi) curl().multi_cleanup(multi);
    }

    /// On the worker thread: loads curl and the extra certificates. False when curl is not to
    /// be had; every request then ends with the reason.
    bool start() {
        const Curl& api = curl();
        if (api.problem.empty()) {
            extraCerts = loadCertificates(options.caFile);
            multi = api.multi_init();
        }
        std::lock_guard lock(mutex);
        started = true;
        if (multi) return true;
        problem = api.problem.empty() ? "curl has no multi handle" : api.problem;
        for (auto& t : incoming)
            finished.push_back({t->op, HttpResponse{false, 0, {}, problem}, t->request.url});
        incoming.clear();
        return false;
    }
    std::string problem;  // why no request can be made, once started without curl

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // Checked before appending, so body never outgrows the limit. With a limit of 256 and 200
        // bytes held, a chunk of 56 fits exactly and one of 57 ends the transfer.
        if (t->body.size() + n > t->limit) {
            t->tooLong = true;
            return 0;  // curl stops the transfer
        }
        t->body.append(data, n);
        return n;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        t->headerBytes += n;
        if (t->headerBytes > kMaxHeaderBytes) {
            t->headerTooLong = true;
            return 0;  // curl stops the transfer
        }
        // The empty line ends a reply's header (a redirect's too: the next one starts anew).
        t->headersDone = n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n');
        if (t->headersDone) t->headerBytes = 0;
        return n;
    }

    static CURLcode onSslContext(CURL*, void* sslCtx, void* user) {
        auto* self = static_cast<Worker*>(user);
        // curl calls this after setting up the TLS context, so the certificates are added to the
        // store it already filled instead of replacing it. The store takes its own reference to
        // each one, and extraCerts remains the owner of ours.
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
        for (const auto& cert : self->extraCerts)
            X509_STORE_add_cert(store, cert.get());  // a certificate already there is no error worth stopping for
        return CURLE_OK;
    }

    void configure(Transfer& t) {
        CURL* e = t.easy;
        curl().easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
        curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
        curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl().easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
        curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!extraCerts.empty()) {
            curl().easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Worker::onSslContext);
            curl().easy_setopt(e, CURLOPT_SSL_CTX_DATA, this);
        }
        curl().easy_setopt(e, CURLOPT_PROXY, "");
        curl().easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        // The request line and Host: no Accept, no agent, no cookies.
        curl().easy_setopt(e, CURLOPT_HTTPHEADER, acceptOff());
        curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        const long ms = std::max(1L, static_cast<long>(t.request.timeoutSeconds * 1000.0f));
        curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
        curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
        curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::onBody);
        curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Worker::onHeader);
        curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
    }

    static curl_slist* acceptOff() {
        static curl_slist* list = curl().slist_append(nullptr, "Accept:");
        return list;
    }

    void run() {
        std::vector<std::unique_ptr<Transfer>> live;
        while (!stopping) {
            {
                std::lock_guard lock(mutex);
                for (auto& t : incoming) {
                    t->easy = curl().easy_init();
                    configure(*t);
                    curl().multi_add_handle(multi, t->easy);
                    live.push_back(std::move(t));
                }
                incoming.clear();
            }
            int running = 0;
            curl().multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl().multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                finish(*t, msg->data.result);
                curl().multi_remove_handle(multi, t->easy);
                curl().easy_cleanup(t->easy);
                live.erase(std::find_if(live.begin(), live.end(), [t](const auto& p) { return p.get() == t; }));
            }
            curl().multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
        }
        for (auto& t : live) {
            curl().multi_remove_handle(multi, t->easy);
            curl().easy_cleanup(t->easy);
        }
    }

    /// Called with the client's lock held.
    void submit(std::unique_ptr<Transfer> t) {
        if (started && !multi) {
            finished.push_back({t->op, HttpResponse{false, 0, {}, problem}, t->request.url});
            return;
        }
        incoming.push_back(std::move(t));
        if (started) curl().multi_wakeup(multi);
    }

    /// What went wrong in words the log can use: curl's own text says what curl met ("Out of
    /// memory" for a header line past its bound, "Unsupported protocol" for a redirect to
    /// http), not what happened.
    static std::string failureText(Transfer& t, CURLcode code) {
        // A header line too long for curl to hold fails as memory before any callback sees it.
        if (t.headerTooLong || (code == CURLE_OUT_OF_MEMORY && !t.headersDone)) return "header too long";
        if (code == CURLE_UNSUPPORTED_PROTOCOL) {
            // Following a redirect, curl has moved its address on to where it was sent.
            char* at = nullptr;
            curl().easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &at);
            const std::string to = at ? at : "";
            if (!to.empty() && to != t.request.url) {
                std::string scheme = to.substr(0, std::min(to.find(':'), size_t{16}));
                for (char& c : scheme)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return scheme == "http" ? "redirect to plain http refused" : "redirect to " + scheme + " refused";
            }
        }
        return curl().easy_strerror(code);
    }

    void finish(Transfer& t, CURLcode code) {
        HttpResponse r;
        curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        if (t.tooLong || code == CURLE_FILESIZE_EXCEEDED)
            r.error = "the reply is longer than " + std::to_string(t.limit) + " bytes";
        else if (code != CURLE_OK)
            r.error = failureText(t, code);
        else if (r.status != 200)
            r.error = "status " + std::to_string(r.status);
        else
            r.ok = true;
        if (r.ok) r.body = std::move(t.body);
        std::lock_guard lock(mutex);
        finished.push_back({t.op, std::move(r), t.request.url});
    }
};

#else

namespace {

bool startsWithHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

/// The transfers under way, by the id the browser knows them by: an answer arriving after its
/// client has gone finds nobody and is dropped.
using WebAnswer = std::function<void(long status, std::string body, std::string error)>;
// Shared by all clients in the page, because the answer arrives through a plain C function that
// knows nothing but the id.
std::unordered_map<int, WebAnswer>& webTransfers() {
    static std::unordered_map<int, WebAnswer> map;
    return map;
}
// Counts across clients, so two of them can't use the same key in webTransfers() or in the page's
// own table.
int gNextWebTransfer = 1;

}  // namespace

// The page asks the browser's fetch: the browser checks the certificate and the host name, and
// keeps the page's only thread free while the request is under way. Its answer comes back from
// the browser's event loop between two frames and is handed over in update(), as a worker
// thread's would be.
EM_JS(void, lh_js_http_get, (int id, const char* urlPtr, int limit, int timeoutMs), {
    const url = UTF8ToString(urlPtr);
    const live = Module.lilyhopHttp = Module.lilyhopHttp || {};
    const abort = new AbortController();
    live[id] = abort;
    let timedOut = false;
    const timer = setTimeout(function() { timedOut = true; abort.abort(); }, timeoutMs);
    const end = function(status, bytes, error) {
        clearTimeout(timer);
        if (live[id] !== abort) return;  // cancelled: the client has gone
        delete live[id];
        const n = bytes ? bytes.length : 0;
        const body = _malloc(n + 1);
        if (n) HEAPU8.set(bytes, body);
        const err = allocateUTF8(error);
        _lh_http_done(id, status, body, n, err);
        _free(body);
        _free(err);
    };
    // No cookies, no referrer, nothing cached; a redirect is followed (the browser refuses to
    // leave https for http on a secure page) and its end is checked all the same.
    fetch(url, { method: 'GET', credentials: 'omit', cache: 'no-store', referrerPolicy: 'no-referrer',
                 redirect: 'follow', signal: abort.signal })
        .then(async function(response) {
            if (!/^https:/i.test(response.url)) {
                abort.abort();
                return end(0, null, 'refused: redirected to a URL that is not https');
            }
            if (response.status !== 200) {
                abort.abort();
                return end(response.status, null, 'status ' + response.status);
            }
            // Read with a bound: a reply longer than the limit is never held whole.
            const reader = response.body.getReader();
            const parts = [];
            let total = 0;
            for (;;) {
                const chunk = await reader.read();
                if (chunk.done) break;
                total += chunk.value.length;
                if (total > limit) {
                    abort.abort();
                    return end(200, null, 'the reply is longer than ' + limit + ' bytes');
                }
                parts.push(chunk.value);
            }
            const all = new Uint8Array(total);
            let at = 0;
            for (const p of parts) { all.set(p, at); at += p.length; }
            end(200, all, "");
        })
        .catch(function(e) {
            end(0, null, timedOut ? 'timed out' : String((e && e.message) || e));
        });
});

// The entry is deleted before the abort, so the rejection it causes finds nothing in end() and
// never calls into C++. An id that has already ended is ignored.
EM_JS(void, lh_js_http_cancel, (int id), {
    const live = Module.lilyhopHttp;
    if (!live || !live[id]) return;
    const abort = live[id];
    delete live[id];
    abort.abort();
});

struct HttpClient::Worker {
    struct Transfer {
        HttpRequest request;
        AsyncOp<HttpResponse> op;
        size_t limit = 0;
    };

    HttpClientOptions options;
    mutable std::mutex mutex;  // one thread in a page; kept so the client reads the same
    using Ended = EndedRequest;
    std::vector<Ended> finished;  // ended, not yet completed
    size_t pendingCount = 0;
    std::unordered_map<int, std::unique_ptr<Transfer>> live;

    explicit Worker(HttpClientOptions o) : options(std::move(o)) {
        if (!options.caFile.empty())
            debugLog::line("http: " + options.caFile + ": the browser trusts its own certificates; the file is not read");
    }

    ~Worker() {
        for (auto& [id, t] : live) {
            // The stored answer captures `this`, so it has to leave the shared map before the
            // worker is gone.
            webTransfers().erase(id);
            lh_js_http_cancel(id);
        }
    }

    // send() calls this with the mutex held, and finish() locks the same mutex. That can't
    // deadlock, because fetch's handlers run only after control has returned to the browser's
    // event loop.
    void submit(std::unique_ptr<Transfer> t) {
        const int id = gNextWebTransfer++;
        const long ms = std::max(1L, static_cast<long>(t->request.timeoutSeconds * 1000.0f));
        const std::string url = t->request.url;
        // The page takes an int, so a limit above 2^30 is cut to that; finish() compares with the
        // full limit.
        const int limit = static_cast<int>(std::min<size_t>(t->limit, 1 << 30));
        live.emplace(id, std::move(t));
        // Registered before the fetch starts, so the answer is sure to find its entry.
        webTransfers()[id] = [this, id](long status, std::string body, std::string error) {
            finish(id, status, std::move(body), std::move(error));
        };
        lh_js_http_get(id, url.c_str(), limit, static_cast<int>(std::min<long>(ms, 1L << 30)));
    }

    void finish(int id, long status, std::string body, std::string error) {
        auto it = live.find(id);
        if (it == live.end()) return;
        // Taken out of live before the result is built: the Transfer then lives until the end of
        // this function, and the destructor won't cancel a request that has ended.
        std::unique_ptr<Transfer> t = std::move(it->second);
        live.erase(it);
        HttpResponse r;
        r.status = status;
        if (!error.empty())
            r.error = std::move(error);
        else if (body.size() > t->limit)
            r.error = "the reply is longer than " + std::to_string(t->limit) + " bytes";
        else if (status != 200)
            r.error = "status " + std::to_string(status);
        else
            r.ok = true;
        if (r.ok) r.body = std::move(body);
        std::lock_guard lock(mutex);
        finished.push_back({t->op, std::move(r), t->request.url});
    }
};

}  // namespace lh

// Called from the page's script as _lh_http_done, hence the C name and the attribute that keeps
// the linker from dropping it.
extern "C" EMSCRIPTEN_KEEPALIVE void lh_http_done(int id, int status, const char* body, int size, const char* error) {
    auto& transfers = lh::webTransfers();
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    // Moved out and erased before the call, so the entry is already gone whatever the answer does.
    // The body is built from pointer and size, so zero bytes inside it survive.
    lh::WebAnswer answer = std::move(it->second);
    transfers.erase(it);
    answer(status, std::string(body, static_cast<size_t>(std::max(0, size))), error ? error : "");
}

namespace lh {

#endif

HttpClient::HttpClient(HttpClientOptions options) : worker_(std::make_unique<Worker>(std::move(options))) {}

// Defined here, where Worker is a complete type; unique_ptr couldn't delete it from the header.
HttpClient::~HttpClient() = default;

AsyncOp<HttpResponse> HttpClient::send(HttpRequest request) {
    if (script_) {
        AsyncOp<HttpResponse> op;
        scripted_.push_back({op, std::move(request.url)});
        return op;
    }
    auto t = std::make_unique<Worker::Transfer>();
    t->request = std::move(request);
    t->limit = worker_->options.bodyLimit;
    // Copied out first, as t is given away below while the caller still needs the handle.
    AsyncOp<HttpResponse> op = t->op;
    std::lock_guard lock(worker_->mutex);
    // Raised for a refused URL as well, because update() subtracts one for each entry in
    // `finished`.
    ++worker_->pendingCount;
    if (!startsWithHttps(t->request.url)) {
        // Completed at the next update, like every other answer.
        worker_->finished.push_back({op, HttpResponse{false, 0, {}, "refused: not an https URL"}, t->request.url});
        return op;
    }
    worker_->submit(std::move(t));
    return op;
}

void HttpClient::handOver(AsyncOp<HttpResponse>& op, HttpResponse response, const std::string& url) {
    if (!response.ok) debugLog::line("http: GET " + url + ": " + response.error);
    // The observer comes before the completion, which moves the response away.
    if (observer_) observer_(response);
    op.complete(std::move(response));
}

void HttpClient::update() {
    if (script_) {
        while (!scripted_.empty()) {
            // The script is asked only while a request is waiting, so no answer is taken without
            // an operation to receive it. When it has none, the front request stays for a later
            // update().
            std::optional<HttpResponse> answer = script_();
            if (!answer) break;
            // Taken off the queue before the hand-over, so a send() made from the observer or the
            // completion can append to scripted_ without disturbing this entry.
            Waiting w = std::move(scripted_.front());
            scripted_.pop_front();
            handOver(w.op, std::move(*answer), w.url);
        }
        return;
    }
    std::vector<Worker::Ended> done;
    {
        std::lock_guard lock(worker_->mutex);
        if (worker_->finished.empty()) return;
        // The operations complete outside the lock: an observer or resumed code that calls send()
        // or pending() would otherwise lock the same mutex twice. pendingCount drops for the whole
        // batch first, so with three answers it is already three lower when the first is handed
        // over.
        done.swap(worker_->finished);
        worker_->pendingCount -= done.size();
    }
    for (auto& e : done)
        handOver(e.op, std::move(e.response), e.url);
}

void HttpClient::setObserver(std::function<void(const HttpResponse&)> observer) {
    observer_ = std::move(observer);
}

void HttpClient::answerFrom(std::function<std::optional<HttpResponse>()> script) {
    script_ = std::move(script);
}

size_t HttpClient::pending() const {
    std::lock_guard lock(worker_->mutex);
    // At most one term grows at a time: requests sent under a script never touch the worker's
    // count.
    return worker_->pendingCount + scripted_.size();
}

}  // namespace lh
