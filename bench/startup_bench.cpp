// Start-up: the game from launch to its first frame, headless and windowed,
// against the same start of an empty scene (a camera only) measured in the
// same run, in alternating rounds:
//   taskset -c 2 build/bench/startup_bench [--rounds N] [--headless-only] [--game PATH]
// Each run is a fresh process with a fresh data folder. Wall time and peak
// RSS come from the process; instructions (user space) from the CPU's
// counter where the kernel lets us read it, else from one headless run of
// each case under callgrind ("n/a" without either).
// Set MESA_SHADER_CACHE_DISABLE=true to include the driver's shader
// compiles in every windowed run, or leave its cache on to see the rest.
#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Sample {
    double ms = 0;
    double cpu_ms = 0;  // user + system: the wall time less waits (disk syncs, the display)
    long rss_kb = 0;
    long long instructions = -1;
    int exit_code = -1;
};

// Runs `args` (argv[0] is the program) and measures it.
Sample Run(const std::vector<std::string>& args) {
    int go[2];
    if (pipe(go) != 0) return {};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        close(go[1]);
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(127);  // wait until the counter is attached
        close(go[0]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(go[0]);
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.enable_on_exec = 1;
    attr.inherit = 1;  // the driver's threads too
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    int counter = static_cast<int>(syscall(SYS_perf_event_open, &attr, pid, -1, -1, 0));
    if (write(go[1], "x", 1) != 1) {
        // the child exits on its own
    }
    close(go[1]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Sample s;
    s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    s.rss_kb = usage.ru_maxrss;
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    s.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
    s.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (counter >= 0) {
        long long n = 0;
        if (read(counter, &n, sizeof n) == sizeof n) s.instructions = n;
        close(counter);
    }
    return s;
}

// Instructions of one run under callgrind (where the CPU's counter is not
// readable, as in most virtual machines); -1 without valgrind.
long long CallgrindInstructions(const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> vg = {"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                   "--log-file=" + log.string()};
    if (!fs::exists(vg[0])) return -1;
    vg.insert(vg.end(), args.begin(), args.end());
    if (Run(vg).exit_code != 0) return -1;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        auto at = line.find("Collected :");
        if (at != std::string::npos) return std::atoll(line.c_str() + at + 11);
    }
    return -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Case {
    std::string name;
    bool windowed;
    bool empty;
    std::vector<Sample> samples;
    double ms() const {
        std::vector<double> v;
        for (auto& s : samples) v.push_back(s.ms);
        return Median(v);
    }
    double cpu_ms() const {
        std::vector<double> v;
        for (auto& s : samples) v.push_back(s.cpu_ms);
        return Median(v);
    }
    double instructions() const {
        std::vector<double> v;
        for (auto& s : samples)
            if (s.instructions >= 0) v.push_back(static_cast<double>(s.instructions));
        return v.empty() ? -1 : Median(v);
    }
    double rss_mb() const {
        long m = 0;
        for (auto& s : samples) m = std::max(m, s.rss_kb);
        return m / 1024.0;
    }
};

// An asset folder holding the game's own assets plus a scene with a camera only.
fs::path MakeEmptySceneAssets(const fs::path& game_assets, const fs::path& dir) {
    fs::create_directories(dir / "scenes");
    for (const auto& entry : fs::directory_iterator(game_assets))
        if (entry.path().filename() != "scenes") fs::create_symlink(entry.path(), dir / entry.path().filename());
    std::ofstream(dir / "scenes" / "empty.json")
        << R"({ "objects": [ { "name": "Main Camera", "tag": "MainCamera",)"
        << R"( "components": [ { "type": "Camera" } ] } ] })" << "\n";
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    std::string game = TA_GAME_BINARY;
    int rounds = 5;
    bool windowed = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--headless-only")
            windowed = false;
        else if (a == "--game" && i + 1 < argc)
            game = argv[++i];
        else {
            std::fprintf(stderr, "usage: startup_bench [--rounds N] [--headless-only] [--game PATH]\n");
            return 1;
        }
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char tmpl[] = "/tmp/startup-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path tmp = tmpl;
    const fs::path empty_assets = MakeEmptySceneAssets(TA_ASSET_DIR, tmp / "assets");

    std::vector<Case> cases = {{"headless, empty scene", false, true, {}},
                               {"headless, main scene", false, false, {}}};
    if (windowed) {
        cases.push_back({"windowed, empty scene", true, true, {}});
        cases.push_back({"windowed, main scene", true, false, {}});
    }
    int run = 0;
    for (int r = 0; r < rounds; ++r) {
        for (Case& c : cases) {
            const fs::path data = tmp / ("data" + std::to_string(run++));
            fs::create_directories(data);
            std::vector<std::string> args = {game, "--frames", "1", "--data-dir", data.string()};
            if (!c.windowed) args.push_back("--headless");
            if (c.empty) {
                args.insert(args.end(), {"--assets", empty_assets.string(), "--scene", "scenes/empty"});
            }
            Sample s = Run(args);
            if (s.exit_code != 0) {
                std::fprintf(stderr, "%s: the game exited %d (%s)\n", c.name.c_str(), s.exit_code, game.c_str());
                fs::remove_all(tmp);
                return 1;
            }
            c.samples.push_back(s);
        }
    }
    // Without the CPU's counter: one run of each headless case under callgrind.
    for (Case& c : cases) {
        if (c.windowed || c.instructions() >= 0) continue;
        const fs::path data = tmp / ("data" + std::to_string(run++));
        fs::create_directories(data);
        std::vector<std::string> args = {game, "--headless", "--frames", "1", "--data-dir", data.string()};
        if (c.empty) args.insert(args.end(), {"--assets", empty_assets.string(), "--scene", "scenes/empty"});
        const long long n = CallgrindInstructions(args, tmp / "callgrind.log");
        if (n >= 0) c.samples.front().instructions = n;
    }
    fs::remove_all(tmp);

    std::printf("start to first frame, %d rounds (medians; RSS: the largest peak)\n", rounds);
    std::printf("%-24s %10s %10s %14s %10s\n", "case", "wall ms", "cpu ms", "instructions", "RSS MB");
    for (const Case& c : cases) {
        double n = c.instructions();
        char ins[32];
        if (n >= 0)
            std::snprintf(ins, sizeof ins, "%.1f M", n / 1e6);
        else
            std::snprintf(ins, sizeof ins, "n/a");
        std::printf("%-24s %10.1f %10.1f %14s %10.1f\n", c.name.c_str(), c.ms(), c.cpu_ms(), ins, c.rss_mb());
    }
    for (size_t i = 0; i + 1 < cases.size(); i += 2) {
        const Case& base = cases[i];
        const Case& main = cases[i + 1];
        std::printf("%s / empty: wall x%.2f, cpu x%.2f", main.name.c_str(), main.ms() / base.ms(),
                    main.cpu_ms() / base.cpu_ms());
        if (main.instructions() > 0 && base.instructions() > 0)
            std::printf(", instructions x%.2f (+%.1f M)", main.instructions() / base.instructions(),
                        (main.instructions() - base.instructions()) / 1e6);
        std::printf(", RSS +%.1f MB\n", main.rss_mb() - base.rss_mb());
    }
    return 0;
}
