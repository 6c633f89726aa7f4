// The scope's end of a pseudo-terminal: the code under test opens the other end by its path,
// the test writes the scope's frames and reads the commands.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include "test_support/scope_frames.h"

namespace test_support {

class PtyScopePeer {
public:
    // released: only the code under test holds the port's end, so that its closing shows as a
    // hang-up; kept: the peer holds a descriptor of it too, for reading its settings back.
    enum class PortEnd { released, kept };

    explicit PtyScopePeer(PortEnd port_end = PortEnd::released);
    ~PtyScopePeer();
    PtyScopePeer(const PtyScopePeer &) = delete;
    PtyScopePeer &operator=(const PtyScopePeer &) = delete;

    bool ok() const { return scope_ >= 0 && !path_.empty(); }
    const std::string &path() const { return path_; }
    // The peer's own descriptor of the port's end (kept only), -1 otherwise.
    int port() const { return port_; }

    // Writes every byte, waiting while the line is full; false when the line fails or, if
    // given, `stop` is set.
    bool send(const Bytes &bytes, const std::atomic<bool> *stop = nullptr) const;
    // Bytes the port has written: all there are once `count` arrived, fewer when the line
    // stays silent for `silence`.
    Bytes receive(size_t count, std::chrono::milliseconds silence = std::chrono::seconds(2)) const;
    // Takes whatever the port has written so far, without waiting.
    Bytes drain() const;
    // True once no one holds the port's end open any more.
    bool hung_up() const;
    // The adapter is unplugged: the scope's end goes away.
    void unplug();

    // Another descriptor of the port's end, non-blocking; the caller closes it.
    int open_port() const;
    // Descriptors of this process open on the port's end.
    int open_count() const;

private:
    int scope_ = -1;
    int port_ = -1;
    std::string path_;
};

// Reads from `fd` as PtyScopePeer::receive does.
Bytes receive_from(int fd, size_t count, std::chrono::milliseconds silence);

}  // namespace test_support
