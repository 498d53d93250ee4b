#pragma once

#include <functional>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Another workstation for lock tests: a forked process that runs `body`, reports
// its one-character result through a pipe and then waits (holding whatever it
// took) until it is killed or the parent goes away. With `startGate` the child
// (the pipe {read end, write end}) first waits until the parent closes the write
// end, so that several children are released at the same moment.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<char()>& body, const int* startGate = nullptr)
    {
        int up[2];
        int down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            char c;
            if (startGate) {
                ::close(startGate[1]);
                while (::read(startGate[0], &c, 1) > 0) {
                }
            }
            const char result = body();
            (void)!::write(up[1], &result, 1);
            while (::read(down[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        m_fromChild = up[0];
        m_toChild = down[1];
    }
    ~ChildProcess() { kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // Blocks until the child has run its body; 0 when it died first.
    char result()
    {
        char c = 0;
        if (::read(m_fromChild, &c, 1) != 1)
            c = 0;
        return c;
    }
    // Ends the child the hard way (as a crashed workstation) and reaps it.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        ::close(m_fromChild);
        ::close(m_toChild);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_fromChild = -1;
    int m_toChild = -1;
};
