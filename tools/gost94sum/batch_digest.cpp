#include "batch_digest.hpp"

#include <velmoran.h>
#include <velmoran.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace gost94sum {
namespace {

// A file being read: its descriptor and its hash so far, under its set.
struct Lane {
    bool open = false;
    std::size_t index = 0;
    int fd = -1;
    velmoran_hash94 ctx{};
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

} // namespace

BatchBuffers::BatchBuffers(std::size_t files, std::size_t chunk)
    : chunks_(files, std::vector<std::byte>(chunk)) {}

std::size_t batch_files_limit() { return VELMORAN_HASH94_MULTI_MAX; }

void digest_batch(
    std::span<const std::string> names, std::span<const velmoran::SboxSet> sets,
    std::size_t first, const std::function<std::optional<std::size_t>()> &take,
    const std::function<void(std::size_t, const FileDigest &)> &report,
    BatchBuffers &buffers, DescriptorBudget &budget) {
    std::vector<Lane> lanes(buffers.files());
    std::size_t open_lanes = 0;
    const auto finish = [&](Lane &lane, const FileDigest &result) {
        velmoran_hash94_clear(&lane.ctx);
        budget.close(lane.fd);
        lane.open = false;
        --open_lanes;
        report(lane.index, result);
    };
    // Opens files into the free lanes while take() has any and the budget
    // a descriptor; a file taken while none was free waits for the next
    // fill, and one that cannot be opened is reported at once.
    bool first_taken = false;
    std::optional<std::size_t> unopened;
    const auto next = [&]() -> std::optional<std::size_t> {
        if (unopened)
            return std::exchange(unopened, std::nullopt);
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
                int error = 0;
                const std::optional<int> fd =
                    budget.open(names[*index], open_lanes > 0, error);
                if (!fd && error == 0) {
                    unopened = index;
                    return;
                }
                if (!fd) {
                    report(*index, FileDigest{error, {}});
                    continue;
                }
                ::posix_fadvise(*fd, 0, 0, POSIX_FADV_SEQUENTIAL);
                lane = Lane{true, *index, *fd, {}};
                // The digest of a file is public data: the faster kernel
                // may run where a lane steps on its own.
                velmoran_hash94_init_public(&lane.ctx,
                                            velmoran::sbox(sets[*index]));
                ++open_lanes;
            }
        }
    };

    fill();
    velmoran_hash94 *whole[VELMORAN_HASH94_MULTI_MAX];
    const void *data[VELMORAN_HASH94_MULTI_MAX];
    for (;;) {
        std::size_t wholes = 0;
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
            if (static_cast<std::size_t>(n) == chunk.size()) {
                whole[wholes] = &lane.ctx;
                data[wholes++] = chunk.data();
                continue;
            }
            // The file's last chunk.
            FileDigest result;
            velmoran_hash94_update(&lane.ctx, chunk.data(),
                                   static_cast<std::size_t>(n));
            velmoran_hash94_final(&lane.ctx, result.digest.data());
            finish(lane, result);
        }
        if (!any)
            return;
        // The whole chunks side by side, those under one set together.
        velmoran_hash94_multi_update(whole, data, wholes,
                                     buffers.chunk(0).size());
        fill();
    }
}

} // namespace gost94sum
