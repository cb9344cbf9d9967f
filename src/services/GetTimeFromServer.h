#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace lh {

/// Where the month service is asked, for the whole program: the build's host unless a run
/// names another root (`--month-url`). Kept in the program state.
struct MonthServiceAddress {
    /// "https://host[:port]" without the path; empty: the build's host.
    std::string root;
};

/// Asks the month service for the current month at the start of every run; in October or
/// December it opens the seasonal pop-up, unless that skin is already won.
class GetTimeFromServer : public Behaviour {
public:
    /// The pop-up step runs only while this holds a value; the screen gives it one.
    std::optional<std::string> aquiredTime;
    EntityRef halloweenPopUp;
    EntityRef santaPopUp;
    /// The pop-up step has run in this run.
    bool attemptDone = false;
    /// Seconds the request may take, its connection included.
    float timeout = 30;

    Routine GetServerTime();
    void PopUp();

    void start() override;

    /// The month the service returned (0 before an answer).
    int receivedMonth() const { return receivedMonth_; }

    /// A decimal integer with blanks around it and an optional sign; nothing for any other text.
    static std::optional<int> parseMonth(std::string_view body);
    /// The URL asked: the program's root, else the build's host, with "/month"; empty when
    /// neither names one (nothing is asked).
    static std::string monthUrl(const MonthServiceAddress& address);
    static std::string monthUrl(const MonthServiceAddress& address, std::string_view buildHost);
    /// The one line a run without a month service writes.
    static constexpr const char* kNoHostLine = "No month host is configured: the month is not asked for";

private:
    int receivedMonth_ = 0;

public:
    /// The fields the data sets, by their keys.
    template <class Fields>
    static void describe(Fields& f) {
        f.property("aquiredTime", [](GetTimeFromServer& g, std::string v) { g.aquiredTime = std::move(v); })
            .field("halloweenPopUp", &GetTimeFromServer::halloweenPopUp)
            .field("santaPopUp", &GetTimeFromServer::santaPopUp)
            .field("attemptDone", &GetTimeFromServer::attemptDone)
            .field("timeout", &GetTimeFromServer::timeout);
    }
};

}  // namespace lh
