/*
 * Fetches the current month over HTTP and opens a seasonal pop-up when that month calls for one.
 * start launches the GetServerTime coroutine, which builds the URL, waits for the reply, parses
 * its body and passes the number to PopUp through receivedMonth_. A missing client, an empty URL
 * or a body that is no integer ends the coroutine early and leaves receivedMonth_ as it was.
 * attemptDone closes the pop-up step once it has run.
 */
#include "services/GetTimeFromServer.h"

#include <charconv>

#include "BuildSettings.h"
#include "frog/SkinTable.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/ProgramState.h"
#include "platform/scene/Scene.h"
#include "state/SessionData.h"

namespace lh {

namespace {

constexpr int kDecember = 12;
constexpr int kOctober = 10;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace

// The sign is taken off by hand because std::from_chars accepts no leading plus. The digit check
// after it refuses a second sign, so "+-5" gives nothing. " 12\n" gives 12, while "12a" and a
// number too large for int give nothing. Whether the number is a real month is not checked: "13"
// gives 13.
std::optional<int> GetTimeFromServer::parseMonth(std::string_view body) {
    std::string_view s = trimmed(body);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

std::string GetTimeFromServer::monthUrl(const MonthServiceAddress& address) {
    return monthUrl(address, build::monthHost);
}

std::string GetTimeFromServer::monthUrl(const MonthServiceAddress& address, std::string_view buildHost) {
    if (address.root.empty() && buildHost.empty()) return {};
    // Only the build's host gets a scheme put before it; a root has to bring its own.
    std::string root = address.root.empty() ? "https://" + std::string(buildHost) : address.root;
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root + "/month";
}

void GetTimeFromServer::start() {
    startRoutine(GetServerTime());
}

Routine GetTimeFromServer::GetServerTime() {
    HttpClient* http = services().http;
    if (!http) co_return;
    HttpRequest request;
    request.url = monthUrl(services().state ? services().state->get<MonthServiceAddress>() : MonthServiceAddress{});
    if (request.url.empty()) {
        // A build without a month service asks nothing: no request that can only fail.
        debugLog::line(kNoHostLine);
        co_return;
    }
    request.timeoutSeconds = timeout;
    AsyncOp<HttpResponse> reply = http->send(std::move(request));
    co_await reply;
    // A failed request has an empty body, which does not parse: the run goes on without a month.
    const std::string& body = reply.value().body;
    std::optional<int> month = parseMonth(body);
    if (!month) co_return;
    receivedMonth_ = *month;
    debugLog::line("Got the server time: " + std::string(trimmed(body)));
    // Zero and negative numbers parse and are stored, but open nothing.
    if (receivedMonth_ > 0) PopUp();
}

void GetTimeFromServer::PopUp() {
    if (attemptDone) return;
    // Without a value here the attempt still counts as done below, so a value set later opens
    // nothing.
    if (aquiredTime) {
        const SessionData* session = scene().find<SessionData>();
        const SkinTable* table = SkinTable::of(*this);
        // The pop-up is for a player who has not yet won the month's skins.
        const bool open = session && table && !table->monthWon(receivedMonth_, *session);
        if (receivedMonth_ == kDecember) {
            debugLog::line("Showing santa popup due month");
            if (open)
                if (Entity* e = santaPopUp.get()) e->setActive(true);
        } else if (receivedMonth_ == kOctober) {
            debugLog::line("Showing halloween popup due month");
            if (open)
                if (Entity* e = halloweenPopUp.get()) e->setActive(true);
        }
    }
    attemptDone = true;
}

}  // namespace lh
