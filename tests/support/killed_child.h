// A child process killed in the middle of its work: it runs a loop that
// reports each completed step through a pipe, and is SIGKILLed once enough
// steps are reported, so that the kill lands mid-write.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"

struct KilledChild {
    std::vector<int32_t> reported;  // every step the child reported, in order
    bool killed = false;            // the kill ended it (not an exit of its own)
    std::string how;                // how it ended otherwise, for the failure message
};

// Runs `work(report)` in a forked child, which calls report(step) after each
// completed step (and _exit()s with a code of its own on a failure). Once
// `atLeast` steps are reported the child is killed; the steps reported before
// the kill landed are read too. Returning from `work` exits the child (5).
inline KilledChild KillMidWork(size_t atLeast, const std::function<void(const std::function<void(int32_t)>&)>& work) {
    KilledChild out;
    int fds[2];
    if (pipe(fds) != 0) {
        out.how = "no pipe";
        return out;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        out.how = "no fork";
        return out;
    }
    if (pid == 0) {
        close(fds[0]);
        eng::log::SetConsoleEnabled(false);
        work([&](int32_t step) {
            if (write(fds[1], &step, sizeof step) != sizeof step) _exit(4);
        });
        _exit(5);
    }
    close(fds[1]);
    int32_t v;
    while (out.reported.size() < atLeast && read(fds[0], &v, sizeof v) == sizeof v) out.reported.push_back(v);
    kill(pid, SIGKILL);
    while (read(fds[0], &v, sizeof v) == sizeof v) out.reported.push_back(v);
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        out.how = "lost the child";
        return out;
    }
    out.killed = WIFSIGNALED(status);
    if (!out.killed) out.how = "child exited with " + std::to_string(WEXITSTATUS(status));
    return out;
}
