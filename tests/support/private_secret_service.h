#pragma once

// Helpers of the tests that run against a Secret Service of their own
// (tests/support/with_secret_service.sh).

#include <QString>

#include <csignal>
#include <sys/types.h>

namespace kalinor::test {

// Whether this process runs inside with_secret_service.sh, whose keyring may be changed freely.
inline bool insidePrivateSecretService()
{
    return qEnvironmentVariable("KALINOR_PRIVATE_SECRET_SERVICE") == QLatin1StringView("1");
}

// Stops a process (the keyring daemon) for the length of a scope; it is continued at the end,
// whatever happens in between.
class StoppedProcess
{
public:
    explicit StoppedProcess(pid_t pid)
        : m_pid(pid)
    {
        ::kill(m_pid, SIGSTOP);
    }
    ~StoppedProcess() { ::kill(m_pid, SIGCONT); }
    StoppedProcess(const StoppedProcess &) = delete;
    StoppedProcess &operator=(const StoppedProcess &) = delete;

private:
    pid_t m_pid;
};

} // namespace kalinor::test
