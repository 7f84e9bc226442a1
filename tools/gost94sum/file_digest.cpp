/*
 * Feeds a file to the hash in chunks as large as the caller's buffer and returns the digest or the
 * errno. Standard input bypasses the budget; a named file borrows a descriptor and gives it back
 * even when reading failed.
 */
#include "file_digest.hpp"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace gost94sum {
namespace {

FileDigest digest_descriptor(int fd, velmoran::SboxSet set,
                             std::span<std::byte> buffer) {
    // The digest of a file is public data: the faster kernel may run.
    velmoran::Hash94 hash(set, velmoran::public_data);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // The buffer must not be empty: a read of zero bytes would look like the end of the file.
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileDigest{errno, {}};
        }
        hash.update(buffer.first(static_cast<std::size_t>(n)));
    }
    return FileDigest{0, hash.final()};
}

} // namespace

FileDigest digest_file(const std::string &name, velmoran::SboxSet set,
                       std::span<std::byte> buffer, DescriptorBudget &budget) {
    if (name == "-")
        return digest_descriptor(STDIN_FILENO, set, buffer);

    int error = 0;
    // May wait for a free descriptor, so the calling thread must hold none of the budget's.
    const std::optional<int> fd = budget.open(name, false, error);
    if (!fd)
        return FileDigest{error, {}};
    ::posix_fadvise(*fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    FileDigest result = digest_descriptor(*fd, set, buffer);
    budget.close(*fd);
    return result;
}

} // namespace gost94sum
