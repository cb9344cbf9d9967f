#pragma once
// A lookup that finds nothing fails the test at the line that asked for it, instead of taking
// the whole test run down with a null pointer: a renamed entity or a missing component then
// shows up as one failed test with its place.
#include <gtest/gtest.h>

#include <source_location>
#include <stdexcept>
#include <string_view>

namespace lh::test {

/// Stops the test once the failure is recorded, so nothing goes on to use what was not found;
/// the test framework catches it and counts the test as failed.
struct LookupFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// What `found` points at; a failure and the end of the test if it is null. `what` names what
/// was looked for when the line alone does not (a helper that takes the name).
template <class T>
T& must(T* found, std::string_view what = {}, std::source_location at = std::source_location::current()) {
    if (!found) {
        ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line()))
            << "the lookup found nothing" << (what.empty() ? "" : ": ") << what;
        throw LookupFailed("the lookup found nothing");
    }
    return *found;
}

}  // namespace lh::test
