/*
 * Loads modules with dlopen, but only after checking the file first. The file must be a regular
 * ELF shared library built for this process's word size, with its headers and loadable segments
 * lying within the file. module_file_problem returns an empty string when the file passes and a
 * reason otherwise. load_module caches handles by path under one process-wide mutex and never
 * closes them.
 */
#include "module_loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "com/module_exports.h"

namespace com {
namespace {

bool read_at(int fd, void *into, std::size_t size, std::uint64_t offset) {
    auto *bytes = static_cast<char *>(into);
    while (size > 0) {
        const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        // An interrupted read is retried; end of file or any other error fails, so a file shorter
        // than requested is rejected.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Whether [offset, offset + size) lies within a file of `file_size` bytes.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
    // Subtracting avoids overflow in offset + size. For offset 100, size 50 and a 120-byte file,
    // 50 > 20 fails the check.
    return offset <= file_size && size <= file_size - offset;
}

std::string elf_problem(int fd, std::uint64_t file_size) {
    ElfW(Ehdr) header{};
    if (!read_at(fd, &header, sizeof header, 0))
        return "the file is too short to be a module";
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "the file is not a shared library (no ELF header)";
    // Eight-byte pointers require ELFCLASS64, four-byte pointers ELFCLASS32.
    const int word_size = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
    if (header.e_ident[EI_CLASS] != word_size)
        return "the file is built for another word size";
    if (header.e_type != ET_DYN)
        return "the file is not a shared library";
    // The entry size must equal the struct size so the table can be read as an array; zero entries
    // means nothing would be mapped.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
        return "the file's program headers are damaged";
    // e_phnum is at most 65535, and the product is computed in 64 bits so it cannot wrap.
    const std::uint64_t table = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
    if (!within(header.e_phoff, table, file_size))
        return "the file is cut short";
    std::vector<ElfW(Phdr)> programs(header.e_phnum);
    if (!read_at(fd, programs.data(), table, header.e_phoff))
        return "the file could not be read";
    for (const ElfW(Phdr) & program : programs) {
        // Only PT_LOAD segments are mapped from the file, so only they must fit within it.
        if (program.p_type == PT_LOAD && !within(program.p_offset, program.p_filesz, file_size))
            return "the file is cut short (" + std::to_string(file_size) + " bytes, " +
                   std::to_string(program.p_offset + program.p_filesz) + " needed)";
    }
    // An e_shoff of 0 means there is no section table to check.
    if (header.e_shoff != 0 &&
        !within(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize, file_size))
        return "the file is cut short";
    return {};
}

}  // namespace

std::string module_file_problem(const std::string &path) {
    // Non-blocking: a FIFO in the module's place is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // The reason is the errno text, for example the one for a missing file.
    if (fd < 0)
        return std::strerror(errno);
    struct stat st {};
    std::string problem;
    if (::fstat(fd, &st) != 0)
        problem = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        problem = "it is not a regular file";
    else
        problem = elf_problem(fd, static_cast<std::uint64_t>(st.st_size));
    ::close(fd);
    return problem;
}

void *load_module(const std::string &absolute_path, std::string *reason) {
    // A relative name is refused, so dlopen never searches library paths for the module.
    if (absolute_path.empty() || absolute_path.front() != '/') {
        if (reason)
            *reason = "the path is not absolute";
        return nullptr;
    }
    static std::mutex mutex;
    static std::map<std::string, void *> loaded;
    // One lock covers the lookup, the checks and dlopen, so two threads loading the same path get
    // the same handle and check the file only once.
    std::lock_guard lock(mutex);
    auto it = loaded.find(absolute_path);
    // A cached path returns at once, without checking the file again.
    if (it != loaded.end())
        return it->second;
    if (const std::string problem = module_file_problem(absolute_path); !problem.empty()) {
        if (reason)
            *reason = problem;
        return nullptr;
    }
    // RTLD_NOW makes an unresolved symbol fail here rather than at its first call; RTLD_LOCAL
    // keeps the module's symbols out of global lookup.
    void *handle = ::dlopen(absolute_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        // Only successes are cached, so a failed path is tried again on the next call.
        loaded.emplace(absolute_path, handle);
    } else if (reason) {
        const char *error = ::dlerror();
        std::string_view text = error ? error : "unknown error";
        // "/opt/m/x.so: undefined symbol: foo" becomes "undefined symbol: foo".
        if (text.starts_with(absolute_path + ": "))
            text.remove_prefix(absolute_path.size() + 2);
        *reason = text;
    }
    return handle;
}

}  // namespace com
