#pragma once
// Permissions bind every user but root, and CI runs as root: a test that needs a refused read
// or write runs its body in a child process that has given up root's privileges.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

namespace lh::test {

/// Runs `body` in a child process as an unprivileged user ("nobody" when the tests run as root,
/// otherwise the same user) and returns the text it returned. When the child itself fails (it
/// could not give up root, it crashed) the text says so, starting with kChildFailed. Files the
/// body must reach need to be readable, and their directories searchable, by others.
inline constexpr const char* kChildFailed = "the child failed: ";

inline std::string inUnprivilegedChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::string(kChildFailed) + "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return std::string(kChildFailed) + "no fork";
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            result = std::string(kChildFailed) + "it could not give up root";
        else
            result = body();
        for (size_t done = 0; done < result.size();) {
            ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::string(kChildFailed) + "it ended abnormally " + out;
    return out;
}

}  // namespace lh::test
