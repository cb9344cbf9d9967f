// lilyhop_start_bench: how long the game takes from exec to its first frame on screen, held
// against a bare SDL program that only opens a window and a renderer and presents once; and,
// optionally, one deep headless run of the steady autoplayer: how its frames cost late in the run
// against early, and how fast it simulates.
//
// Run it under a display (xvfb-run -a build/tools/lilyhop_start_bench). The sides are run in
// turn, round after round, so that whatever else the machine does falls on all of them alike;
// each figure is a median. "warm" starts with a cache already filled by an earlier start, "cold"
// with an empty cache directory each time.
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

/// Runs `argv`, returns its standard output (its errors go nowhere) and whether it ended well.
std::optional<std::string> runCapture(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) ::dup2(devNull, STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

/// Milliseconds from just before the exec to the first frame the program reports, or nothing.
std::optional<double> timeToFirstFrame(const std::vector<std::string>& argv) {
    const long long start = monotonicNs();
    std::optional<std::string> out = runCapture(argv);
    if (!out) return std::nullopt;
    size_t at = out->find("first_frame_ns ");
    if (at == std::string::npos) return std::nullopt;
    long long shown = std::atoll(out->c_str() + at + 15);
    return static_cast<double>(shown - start) / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// A number from the game's one-line JSON report.
std::optional<double> reportValue(const std::string& report, const std::string& key) {
    size_t at = report.find("\"" + key + "\": ");
    if (at == std::string::npos) return std::nullopt;
    return std::atof(report.c_str() + at + key.size() + 4);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Start-up of the game against a bare SDL window, and one deep run."};
    std::string game = LILYHOP_GAME_PATH, bare = LILYHOP_BARE_PATH;
    int runs = 15;
    uint64_t deepFrames = 0;
    app.add_option("--game", game, "the game's program");
    app.add_option("--bare", bare, "the bare SDL program");
    app.add_option("--runs", runs, "starts of each side");
    app.add_option("--deep-frames", deepFrames, "also one headless steady run of this many frames (0: none)");
    CLI11_PARSE(app, argc, argv);

    const fs::path scratch = fs::temp_directory_path() / ("lilyhop-start-bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const std::string dataDir = (scratch / "data").string(), warmCache = (scratch / "warm").string();
    fs::create_directories(dataDir);
    auto gameArgs = [&](const std::string& cacheDir) {
        return std::vector<std::string>{game, "--first-frame-time", "--data-dir", dataDir, "--cache-dir", cacheDir};
    };
    // One start fills the warm cache.
    if (!timeToFirstFrame(gameArgs(warmCache))) {
        std::fprintf(stderr, "the game did not show a first frame (is there a display?)\n");
        return 1;
    }

    std::vector<double> bareMs, warmMs, coldMs;
    for (int i = 0; i < runs; ++i) {
        const std::string coldCache = (scratch / ("cold-" + std::to_string(i))).string();
        // The order turns each round, so no side always follows the same one.
        for (int k = 0; k < 3; ++k) {
            std::optional<double> ms;
            switch ((i + k) % 3) {
                case 0:
                    if ((ms = timeToFirstFrame({bare}))) bareMs.push_back(*ms);
                    break;
                case 1:
                    if ((ms = timeToFirstFrame(gameArgs(warmCache)))) warmMs.push_back(*ms);
                    break;
                case 2:
                    if ((ms = timeToFirstFrame(gameArgs(coldCache)))) coldMs.push_back(*ms);
                    break;
            }
        }
        fs::remove_all(coldCache);
    }
    const double b = median(bareMs), w = median(warmMs), c = median(coldMs);
    std::printf("start to first frame, median of %d runs each (ms)\n", runs);
    std::printf("  bare SDL window       %8.1f  (%zu ok)\n", b, bareMs.size());
    std::printf("  game, cache warm      %8.1f  (%zu ok)  ratio %.2f\n", w, warmMs.size(), b > 0 ? w / b : 0);
    std::printf("  game, cache cold      %8.1f  (%zu ok)  ratio %.2f\n", c, coldMs.size(), b > 0 ? c / b : 0);

    int status = 0;
    if (deepFrames > 0) {
        auto begin = std::chrono::steady_clock::now();
        std::optional<std::string> report =
            runCapture({game, "--headless", "--autoplay", "steady", "--seed", "1", "--frames", std::to_string(deepFrames),
                        "--report", "--data-dir", dataDir, "--cache-dir", warmCache});
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (!report) {
            std::fprintf(stderr, "the deep run failed\n");
            status = 1;
        } else {
            const double simulated = static_cast<double>(deepFrames) / 60.0;
            auto v = [&](const char* key) { return reportValue(*report, key).value_or(0); };
            const double early = v("frame_ms_p50_first10"), late = v("frame_ms_p50_last10");
            std::printf("deep run: %llu frames, %.0f jumps, %.0f chunks passed, %.1f s wall, %.0f x real time\n",
                        static_cast<unsigned long long>(deepFrames), v("jumps"), v("current_chunk"), wall,
                        simulated / wall);
            std::printf("  frame p50 first tenth %.4f ms, last tenth %.4f ms, late/early %.2f; memory %.1f MB\n",
                        early, late, early > 0 ? late / early : 0, v("memory_mb"));
        }
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return status;
}
