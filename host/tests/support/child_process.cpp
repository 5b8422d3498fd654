#include "child_process.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmar::testing {

ChildProcess::ChildProcess(std::vector<std::string> const& argv)
{
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) < 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    std::vector<char*> arguments;
    for (auto const& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    m_output = pipe_ends[0];
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_waited) {
        ::kill(m_pid, SIGKILL);
        wait();
    }
    if (m_output >= 0)
        ::close(m_output);
}

bool ChildProcess::read_line(std::string& line)
{
    for (;;) {
        auto newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            return true;
        }
        char chunk[4096];
        ssize_t got = ::read(m_output, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string ChildProcess::read_rest()
{
    std::string rest = std::move(m_buffer);
    m_buffer.clear();
    char chunk[4096];
    for (;;) {
        ssize_t got = ::read(m_output, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return rest;
        rest.append(chunk, static_cast<std::size_t>(got));
    }
}

void ChildProcess::kill_now()
{
    if (m_pid > 0 && !m_waited)
        ::kill(m_pid, SIGKILL);
}

int ChildProcess::wait()
{
    int status = 0;
    if (m_pid <= 0 || m_waited)
        return status;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    m_waited = true;
    return status;
}

Finished run_to_end(std::vector<std::string> const& argv)
{
    ChildProcess child(argv);
    if (!child.started())
        return { -1, {} };
    auto output = child.read_rest();
    return { child.wait(), std::move(output) };
}

bool have_program(std::string const& program)
{
    char const* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        auto end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        auto candidate = folders.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

}
