// The kernel's list of file locks, read without taking any lock.
#pragma once

#include <string>

namespace serialport {

// The process that holds a lock on the file at path: its id, 0 when no process holds one (or
// the file is missing), kUnreadable when the list cannot be read, kUnnamedHolder when a
// process this one cannot name holds it.
inline constexpr long kUnreadable = -1;
inline constexpr long kUnnamedHolder = -2;
long lock_holder(const std::string &path);

}  // namespace serialport
