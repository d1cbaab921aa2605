#pragma once

// One measured run in a child process of its own, so that its peak memory and
// its threads are its own.

#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <type_traits>

namespace bench {

// Runs `run` in a forked child and returns the figures it made; nothing when no
// child could be made, or it ended before it sent them or did not end cleanly
// (a crash at exit still fails the run). The figures cross a pipe as bytes, so
// they hold no pointers.
template<typename Figures, typename Run>
std::optional<Figures> inChild(Run run)
{
    static_assert(std::is_trivially_copyable_v<Figures>);
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const Figures f = run();
        _exit(::write(fds[1], &f, sizeof f) == sizeof f ? 0 : 2);
    }
    ::close(fds[1]);
    Figures f;
    const bool received = ::read(fds[0], &f, sizeof f) == sizeof f;
    ::close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !received || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return f;
}

} // namespace bench
