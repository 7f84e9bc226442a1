#include "batch_digest.hpp"

#include "legacy/hash_context.hpp"
#include "kernels/multi_hash.hpp"

#include <velmoran.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace gost94sum {
namespace {

// A file being read: its descriptor, its S-box set and its hash so far.
struct Lane {
    bool open = false;
    std::size_t index = 0;
    int fd = -1;
    const velmoran::internal::Sbox *set = nullptr;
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

// One whole chunk into each of the lanes, side by side for those under the
// same set when there are enough of them, one by one otherwise.
void update_whole(const std::vector<Lane *> &lanes,
                  const std::vector<const unsigned char *> &data,
                  std::size_t chunk, std::size_t minimum) {
    std::vector<bool> done(lanes.size());
    std::vector<GOST_hashcontext *> ctx;
    std::vector<const unsigned char *> bytes;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        if (done[i])
            continue;
        const velmoran::internal::Sbox *set = lanes[i]->set;
        ctx.clear();
        bytes.clear();
        for (std::size_t j = i; j < lanes.size(); ++j)
            if (!done[j] && lanes[j]->set == set) {
                done[j] = true;
                ctx.push_back(&lanes[j]->ctx);
                bytes.push_back(data[j]);
            }
        if (ctx.size() >= minimum)
            velmoran::internal::hash_update_multi(
                ctx.data(), bytes.data(), ctx.size(), chunk,
                velmoran::internal::hash_blocks_multi, *set);
        else
            for (std::size_t k = 0; k < ctx.size(); ++k)
                velmoran::internal::hash_update(
                    *set, bytes[k], static_cast<int32_t>(chunk), ctx[k]);
    }
}

} // namespace

BatchBuffers::BatchBuffers(std::size_t files, std::size_t chunk)
    : chunks_(files, std::vector<std::byte>(chunk)) {}

std::size_t batch_files_limit() {
    return velmoran::internal::multi_hash_minimum() == SIZE_MAX
               ? 1
               : velmoran::internal::kMultiMessages;
}

void digest_batch(
    std::span<const std::string> names, std::span<const velmoran::SboxSet> sets,
    std::size_t first, const std::function<std::optional<std::size_t>()> &take,
    const std::function<void(std::size_t, const FileDigest &)> &report,
    BatchBuffers &buffers, DescriptorBudget &budget) {
    std::vector<Lane> lanes(buffers.files());
    std::size_t open_lanes = 0;
    const std::size_t minimum = velmoran::internal::multi_hash_minimum();
    const auto finish = [&](Lane &lane, const FileDigest &result) {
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
                lane =
                    Lane{true, *index, *fd, velmoran::sbox(sets[*index]), {}};
                ++open_lanes;
            }
        }
    };

    fill();
    std::vector<Lane *> whole;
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
                whole.push_back(&lane);
                data.push_back(bytes);
                continue;
            }
            // The file's last chunk.
            velmoran::internal::hash_update(*lane.set, bytes,
                                            static_cast<int32_t>(n), &lane.ctx);
            FileDigest result;
            velmoran::internal::hash_final(*lane.set, result.digest.data(),
                                           &lane.ctx);
            finish(lane, result);
        }
        if (!any)
            return;
        update_whole(whole, data, buffers.chunk(0).size(), minimum);
        fill();
    }
}

} // namespace gost94sum
