#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace velmar {

// Owns one open file descriptor and closes it at the end of its scope. Code that
// must see the result of close() (the last chance to learn of a failed write)
// calls close() itself.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    bool is_open() const { return m_fd >= 0; }

    // Gives the descriptor up without closing it.
    int release() { return std::exchange(m_fd, -1); }

    // Closes the descriptor; answers close()'s errno, or 0.
    int close()
    {
        int fd = std::exchange(m_fd, -1);
        if (fd < 0)
            return 0;
        // Linux always releases the descriptor, even when close() reports EINTR, so it
        // must not be retried.
        if (::close(fd) < 0)
            return errno;
        return 0;
    }

private:
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd { -1 };
};

}
