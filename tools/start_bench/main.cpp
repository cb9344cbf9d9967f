// lilyhop_start_bench: how long the game takes from exec to its first frame on screen, held
// against a bare SDL program that opens a window and a renderer and draws what the game's first
// frame drew (the same calls from textures of the same sizes), then presents; and,
// optionally, one deep headless run of the steady autoplayer: how its frames cost late in the run
// against early (and against a fresh game played beside its last tenth), and how fast it simulates.
//
// Run it under a display (xvfb-run -a build/tools/lilyhop_start_bench). The sides are run in
// turn, round after round, so that whatever else the machine does falls on all of them alike;
// each figure is a median. "warm" starts with a cache already filled by an earlier start, "cold"
// with an empty cache directory each time (the sounds rendered at build time still there), and
// "nothing kept" without either, rendering every sound.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../Median.h"

namespace {

using lhtools::median;

namespace fs = std::filesystem;

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

/// A program started with its standard output on a pipe (its errors go nowhere).
struct Started {
    pid_t pid = -1;
    int out = -1;
};

Started start(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return {};
    }
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) ::dup2(devNull, STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

/// Waits for a started program; its standard output, if it ended well.
std::optional<std::string> finish(Started p) {
    if (p.pid < 0) return std::nullopt;
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(p.out, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    ::close(p.out);
    int status = 0;
    ::waitpid(p.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

/// Runs `argv`, returns its standard output (its errors go nowhere) and whether it ended well.
std::optional<std::string> runCapture(const std::vector<std::string>& argv) {
    return finish(start(argv));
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
    std::string drawsFrom;
    app.add_option("--draws", drawsFrom,
                   "the bare program draws this first frame (as the game's --first-frame-time prints it) "
                   "instead of the game's own: for a game that does not print one");
    app.add_option("--deep-frames", deepFrames, "also one headless steady run of this many frames (0: none)");
    CLI11_PARSE(app, argc, argv);

    const fs::path scratch = fs::temp_directory_path() / ("lilyhop-start-bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const std::string dataDir = (scratch / "data").string(), warmCache = (scratch / "warm").string();
    fs::create_directories(dataDir);
    auto gameArgs = [&](const std::string& cacheDir, bool prerendered = true) {
        std::vector<std::string> args{game, "--first-frame-time", "--data-dir", dataDir, "--cache-dir", cacheDir};
        if (!prerendered) args.insert(args.end(), {"--prerendered-dir", (scratch / "none").string()});
        return args;
    };
    // One start fills the warm cache, and says what its first frame drew: the bare program
    // draws the same, so that the game is held against a window that shows as much.
    const std::optional<std::string> filling = runCapture(gameArgs(warmCache));
    if (!filling || filling->find("first_frame_ns ") == std::string::npos) {
        std::fprintf(stderr, "the game did not show a first frame (is there a display?)\n");
        return 1;
    }
    const std::string drawsFile = (scratch / "first-frame-draws.txt").string();
    size_t drawCalls = 0;
    {
        std::FILE* f = std::fopen(drawsFile.c_str(), "w");
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", drawsFile.c_str());
            return 1;
        }
        for (size_t at = filling->find("draw "); at != std::string::npos; at = filling->find("\ndraw ", at + 1)) {
            if ((*filling)[at] == '\n') ++at;
            const size_t end = filling->find('\n', at);
            std::fputs(filling->substr(at, end == std::string::npos ? std::string::npos : end - at + 1).c_str(), f);
            ++drawCalls;
        }
        std::fclose(f);
    }
    if (!drawsFrom.empty()) {
        std::error_code error;
        fs::copy_file(drawsFrom, drawsFile, fs::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "cannot read %s\n", drawsFrom.c_str());
            return 1;
        }
        drawCalls = 0;
        std::FILE* f = std::fopen(drawsFile.c_str(), "r");
        for (int c; f && (c = std::fgetc(f)) != EOF;)
            drawCalls += c == '\n';
        if (f) std::fclose(f);
    }
    const std::vector<std::string> bareDrawing{bare, "--draws", drawsFile};

    std::vector<double> bareMs, blackMs, warmMs, coldMs, bareColdMs;
    for (int i = 0; i < runs; ++i) {
        const std::string coldCache = (scratch / ("cold-" + std::to_string(i))).string();
        const std::string bareColdCache = (scratch / ("bare-cold-" + std::to_string(i))).string();
        // The order turns each round, so no side always follows the same one.
        for (int k = 0; k < 5; ++k) {
            std::optional<double> ms;
            switch ((i + k) % 5) {
                case 0:
                    if ((ms = timeToFirstFrame(bareDrawing))) bareMs.push_back(*ms);
                    break;
                case 4:
                    if ((ms = timeToFirstFrame({bare}))) blackMs.push_back(*ms);
                    break;
                case 1:
                    if ((ms = timeToFirstFrame(gameArgs(warmCache)))) warmMs.push_back(*ms);
                    break;
                case 2:
                    if ((ms = timeToFirstFrame(gameArgs(coldCache)))) coldMs.push_back(*ms);
                    break;
                case 3:
                    if ((ms = timeToFirstFrame(gameArgs(bareColdCache, false)))) bareColdMs.push_back(*ms);
                    break;
            }
        }
        fs::remove_all(coldCache);
        fs::remove_all(bareColdCache);
    }
    const double b = median(bareMs), w = median(warmMs), c = median(coldMs), n = median(bareColdMs);
    std::printf("start to first frame, median of %d runs each (ms)\n", runs);
    std::printf("  bare SDL window, black frame   %8.1f  (%zu ok)\n", median(blackMs), blackMs.size());
    std::printf("  bare SDL window       %8.1f  (%zu ok)  drawing the game's first frame: %zu draw calls\n", b,
                bareMs.size(), drawCalls);
    std::printf("  game, cache warm      %8.1f  (%zu ok)  ratio %.2f\n", w, warmMs.size(), b > 0 ? w / b : 0);
    std::printf("  game, cache cold      %8.1f  (%zu ok)  ratio %.2f\n", c, coldMs.size(), b > 0 ? c / b : 0);
    std::printf("  game, nothing kept    %8.1f  (%zu ok)  ratio %.2f  (cold, and no sounds from the build)\n", n,
                bareColdMs.size(), b > 0 ? n / b : 0);

    int status = 0;
    if (deepFrames > 0) {
        auto deepArgs = [&](uint64_t frames, const std::string& name) {
            // A data directory of its own: the same fresh start each time, no save file of an
            // earlier run.
            const std::string deepData = (scratch / name).string();
            fs::create_directories(deepData);
            return std::vector<std::string>{game,       "--headless", "--autoplay", "steady",
                                            "--seed",   "1",          "--frames",   std::to_string(frames),
                                            "--report", "--data-dir", deepData,     "--cache-dir",
                                            warmCache};
        };
        auto seconds = [](std::chrono::steady_clock::time_point since) {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        };
        // Memory grows at first while the pools fill; the growth that counts is after that.
        const uint64_t settled = std::min<uint64_t>(100000, deepFrames / 2);
        auto begin = std::chrono::steady_clock::now();
        runCapture(deepArgs(1, "opening"));
        const double openingWall = seconds(begin);
        begin = std::chrono::steady_clock::now();
        std::optional<std::string> early = runCapture(deepArgs(settled, "settled"));
        const double settledWall = seconds(begin);
        // The machine's own drift over the run (other work, clock changes) would read as the run
        // getting dearer or cheaper. So a fresh game plays beside the deep run's last tenth, started
        // when the deep run should be nine tenths through (as fast as the short run went): the two
        // share the machine at the same moments, and their ratio is the run's own.
        begin = std::chrono::steady_clock::now();
        Started deep = start(deepArgs(deepFrames, "deep"));
        const double expected = openingWall + std::max(0.0, settledWall - openingWall) *
                                                  static_cast<double>(deepFrames) / static_cast<double>(settled);
        const auto besideAt = begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(0.9 * expected));
        bool deepEnded = false;
        while (std::chrono::steady_clock::now() < besideAt && !deepEnded) {
            ::usleep(20000);
            // Looked at, not reaped: finish() collects it and its status.
            siginfo_t info{};
            deepEnded = ::waitid(P_PID, static_cast<id_t>(deep.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                        info.si_pid != 0;
        }
        const double besideFrom = seconds(begin);
        std::optional<std::string> beside = runCapture(deepArgs(deepFrames / 10, "beside"));
        const double besideTo = seconds(begin);
        std::optional<std::string> report = finish(deep);
        if (deepEnded) std::fprintf(stderr, "the deep run ended before the fresh game began: no side by side\n");
        const double wall = seconds(begin);
        if (!report || !early || !beside) {
            std::fprintf(stderr, "the deep run failed\n");
            status = 1;
        } else {
            const double simulated = static_cast<double>(deepFrames) / 60.0;
            auto v = [&](const std::string& r, const char* key) { return reportValue(r, key).value_or(0); };
            const double first = v(*report, "frame_us_p50_first10"), last = v(*report, "frame_us_p50_last10");
            const double fresh = v(*beside, "frame_us_p50");
            const double chunks = v(*report, "chunks_spawned_all_runs") - v(*early, "chunks_spawned_all_runs");
            const double grown = (v(*report, "memory_mb") - v(*early, "memory_mb")) * 1024;
            std::printf(
                "deep run: %llu frames, %.0f jumps in %.0f runs, %.0f chunks built, %.0f markers passed, %.1f s wall, "
                "%.0f x real time\n",
                static_cast<unsigned long long>(deepFrames), v(*report, "jumps"), v(*report, "runs"),
                v(*report, "chunks_spawned_all_runs"), v(*report, "coins"), wall, simulated / wall);
            std::printf("  frame p50 first tenth %.2f us, last tenth %.2f us, late/early %.2f\n", first, last,
                        first > 0 ? last / first : 0);
            std::printf(
                "  a fresh game beside the last tenth (%.1f to %.1f s): frame p50 %.2f us, last tenth / fresh %.2f\n",
                besideFrom, besideTo, fresh, fresh > 0 ? last / fresh : 0);
            std::printf("  memory %.1f MB at frame %llu, %.1f MB at the end: %.2f KB per chunk built since\n",
                        v(*early, "memory_mb"), static_cast<unsigned long long>(settled), v(*report, "memory_mb"),
                        chunks > 0 ? grown / chunks : 0);
        }
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return status;
}
