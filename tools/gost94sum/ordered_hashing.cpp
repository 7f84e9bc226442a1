#include "ordered_hashing.hpp"

#include "batch_digest.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace gost94sum {
namespace {

// Large enough that reading costs little beside hashing, small enough to
// stay in the core's cache beside the tables; one per thread. (64 KiB ran
// about 7% faster than 256 KiB on one large file.)
constexpr std::size_t kChunkSize = 64 * 1024;

class Hashing {
  public:
    explicit Hashing(std::span<const std::string> names)
        : names_(names), results_(names.size()) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == "-")
                stdin_order_.push_back(i);
    }

    // Worker: takes the next file in list order until none is left, and
    // with it as many more as its buffers hold, up to the next "-".
    void work(BatchBuffers &buffers) {
        const auto store = [this](std::size_t index, const FileDigest &result) {
            {
                std::lock_guard lock(mutex_);
                results_[index] = result;
            }
            done_.notify_all();
        };
        for (;;) {
            const std::optional<std::size_t> index = take(true);
            if (!index)
                return;
            if (names_[*index] == "-")
                store(*index, digest_stdin(*index, buffers.chunk(0)));
            else if (buffers.files() == 1)
                store(*index, digest_file(names_[*index], buffers.chunk(0)));
            else
                digest_batch(
                    names_, *index, [this] { return take(false); }, store,
                    buffers);
        }
    }

    FileDigest wait_for(std::size_t index) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return results_[index].has_value(); });
        return *results_[index];
    }

  private:
    // The next file in list order, unless the list is done or, for a
    // batch (stdin false), the next is "-".
    std::optional<std::size_t> take(bool stdin) {
        std::lock_guard lock(mutex_);
        if (next_ == names_.size() || (!stdin && names_[next_] == "-"))
            return std::nullopt;
        return next_++;
    }

    // Every "-" reads standard input to its end, one after the other as
    // listed; a later one waits for the earlier ones. Files are taken in
    // list order, so the earlier ones are already running: no deadlock.
    FileDigest digest_stdin(std::size_t index, std::span<std::byte> buffer) {
        const std::size_t turn = static_cast<std::size_t>(
            std::find(stdin_order_.begin(), stdin_order_.end(), index) -
            stdin_order_.begin());
        {
            std::unique_lock lock(mutex_);
            stdin_turn_changed_.wait(lock,
                                     [&] { return stdin_turn_ == turn; });
        }
        FileDigest result = digest_file("-", buffer);
        {
            std::lock_guard lock(mutex_);
            ++stdin_turn_;
        }
        stdin_turn_changed_.notify_all();
        return result;
    }

    std::span<const std::string> names_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::condition_variable stdin_turn_changed_;
    std::size_t next_ = 0;
    std::vector<std::optional<FileDigest>> results_;
    std::vector<std::size_t> stdin_order_;
    std::size_t stdin_turn_ = 0;
};

} // namespace

void hash_in_order(std::span<const std::string> names, unsigned jobs,
                   const DigestReport &report) {
    if (names.empty())
        return;
    Hashing hashing(names);
    const std::size_t threads =
        std::min<std::size_t>(std::max(jobs, 1u), names.size());
    // A thread reads up to its share of the files at once, and no more than
    // the multi-buffer kernel steps together.
    const std::size_t share = (names.size() + threads - 1) / threads;
    const std::size_t files = std::min(share, batch_files_limit());
    // Allocated here, so that running out of memory is reported rather
    // than ending a worker thread.
    std::vector<BatchBuffers> buffers;
    buffers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t)
        buffers.emplace_back(files, kChunkSize);
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (BatchBuffers &b : buffers)
        workers.emplace_back([&hashing, &b] { hashing.work(b); });
    for (std::size_t i = 0; i < names.size(); ++i)
        report(i, hashing.wait_for(i));
}

} // namespace gost94sum
