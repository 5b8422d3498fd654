#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace velmar::testing {

// A child process with its standard output on a pipe. Killed and reaped at the end
// of its scope if still running.
class ChildProcess {
public:
    // Starts `argv` (searched in PATH); the environment is the test's own.
    explicit ChildProcess(std::vector<std::string> const& argv);
    ChildProcess(ChildProcess const&) = delete;
    ChildProcess& operator=(ChildProcess const&) = delete;
    ~ChildProcess();

    bool started() const { return m_pid > 0; }

    // Reads standard output up to and including the next newline; false at the end.
    bool read_line(std::string& line);
    // Reads everything that is left of standard output.
    std::string read_rest();

    void kill_now();
    // Waits for the child; answers its wait status.
    int wait();

private:
    pid_t m_pid { -1 };
    int m_output { -1 };
    std::string m_buffer;
    bool m_waited { false };
};

struct Finished {
    int status;
    std::string output;
};

// Runs `argv` to its end and answers its exit status and standard output.
Finished run_to_end(std::vector<std::string> const& argv);

// True when `program` is found in PATH.
bool have_program(std::string const& program);

}
