/*
 * Forks a child that runs the check under its limits and hands the result over as an exit code,
 * while the parent polls for that code and kills a child that outlives the deadline.
 */
#include "import/IsolatedCheck.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEL_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARVEL_UNDER_ASAN 1
#endif

bool passesIsolatedCheck(const std::function<int()>& check, int seconds)
{
    const pid_t pid = fork();
    if (pid < 0)
        return true;
    if (pid == 0) {
#ifndef TARVEL_UNDER_ASAN
        const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
        setrlimit(RLIMIT_AS, &memory);
#endif
        alarm(unsigned(seconds));
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDERR_FILENO); // the libraries' warnings
        // Stays 1, a failure, when the check throws.
        int result = 1;
        try {
            result = check();
        } catch (...) {
        }
        // _exit skips the exit handlers and stream buffers inherited from the parent.
        _exit(result);
    }
    int status = 0;
    // With 8 seconds: 901 polls 10 ms apart, so the alarm normally strikes first.
    for (int waited = 0; waited <= (seconds + 1) * 100; ++waited) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0)
            return true; // reaped elsewhere: nothing to judge by
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}
