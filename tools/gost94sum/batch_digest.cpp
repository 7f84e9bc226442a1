#include "batch_digest.hpp"

#include "multi_hash.hpp"

#include <velmoran.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace gost94sum {
namespace {

// A file being read: its descriptor and its hash so far.
struct Lane {
    bool open = false;
    std::size_t index = 0;
    int fd = -1;
    GOST_hashcontext ctx{};
};

// Fills buffer from fd up to its end or the end of the file; the number of
// bytes read, or -1 with errno set.
ssize_t read_chunk(int fd, std::span<std::byte> buffer) {
    std::size_t have = 0;
    while (have < buffer.size()) {
        const ssize_t n =
            ::read(fd, buffer.data() + have, buffer.size() - have);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        have += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(have);
}

// Below this many whole chunks at once, one file at a time through the
// single-message kernel is as fast: a multi-buffer pass costs the same for
// one message as for all of them.
std::size_t multi_minimum() {
    const std::string_view kernel = velmoran::multi_hash_kernel_name();
    return kernel == "avx512" ? 2 : kernel == "avx2" ? 4 : SIZE_MAX;
}

} // namespace

BatchBuffers::BatchBuffers(std::size_t files, std::size_t chunk)
    : chunks_(files, std::vector<std::byte>(chunk)) {}

std::size_t batch_files_limit() {
    return multi_minimum() == SIZE_MAX ? 1 : velmoran::kMultiMessages;
}

void digest_batch(
    std::span<const std::string> names, std::size_t first,
    const std::function<std::optional<std::size_t>()> &take,
    const std::function<void(std::size_t, const FileDigest &)> &report,
    BatchBuffers &buffers) {
    std::vector<Lane> lanes(buffers.files());
    const std::size_t minimum = multi_minimum();
    const auto finish = [&](Lane &lane, const FileDigest &result) {
        ::close(lane.fd);
        lane.open = false;
        report(lane.index, result);
    };
    // Opens files into the free lanes while take() has any; a file that
    // cannot be opened is reported at once.
    bool first_taken = false;
    const auto next = [&]() -> std::optional<std::size_t> {
        if (first_taken)
            return take();
        first_taken = true;
        return first;
    };
    const auto fill = [&] {
        for (Lane &lane : lanes) {
            while (!lane.open) {
                const std::optional<std::size_t> index = next();
                if (!index)
                    return;
                const int fd =
                    ::open(names[*index].c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) {
                    report(*index, FileDigest{errno, {}});
                    continue;
                }
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
                lane = Lane{true, *index, fd, {}};
            }
        }
    };

    fill();
    std::vector<GOST_hashcontext *> whole;
    std::vector<const unsigned char *> data;
    for (;;) {
        whole.clear();
        data.clear();
        bool any = false;
        for (std::size_t k = 0; k < lanes.size(); ++k) {
            Lane &lane = lanes[k];
            if (!lane.open)
                continue;
            any = true;
            const std::span<std::byte> chunk = buffers.chunk(k);
            const ssize_t n = read_chunk(lane.fd, chunk);
            if (n < 0) {
                finish(lane, FileDigest{errno, {}});
                continue;
            }
            const auto *bytes =
                reinterpret_cast<const unsigned char *>(chunk.data());
            if (static_cast<std::size_t>(n) == chunk.size()) {
                whole.push_back(&lane.ctx);
                data.push_back(bytes);
                continue;
            }
            // The file's last chunk.
            GOST_hashupdate(bytes, static_cast<int32_t>(n), &lane.ctx);
            FileDigest result;
            GOST_hashfinal(result.digest.data(), &lane.ctx);
            finish(lane, result);
        }
        if (!any)
            return;
        const std::size_t chunk = buffers.chunk(0).size();
        if (whole.size() >= minimum)
            velmoran::hash_update_multi(whole.data(), data.data(), whole.size(),
                                        chunk);
        else
            for (std::size_t i = 0; i < whole.size(); ++i)
                GOST_hashupdate(data[i], static_cast<int32_t>(chunk), whole[i]);
        fill();
    }
}

} // namespace gost94sum
