#include "ordered_hashing.hpp"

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

    // Worker: takes the next file in list order until none is left.
    void work(std::span<std::byte> buffer) {
        for (;;) {
            std::size_t index;
            {
                std::lock_guard lock(mutex_);
                if (next_ == names_.size())
                    return;
                index = next_++;
            }
            FileDigest result = names_[index] == "-"
                                    ? digest_stdin(index, buffer)
                                    : digest_file(names_[index], buffer);
            {
                std::lock_guard lock(mutex_);
                results_[index] = result;
            }
            done_.notify_all();
        }
    }

    FileDigest wait_for(std::size_t index) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return results_[index].has_value(); });
        return *results_[index];
    }

  private:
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
    // Allocated here, so that running out of memory is reported rather
    // than ending a worker thread.
    std::vector<std::vector<std::byte>> buffers(
        threads, std::vector<std::byte>(kChunkSize));
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (std::vector<std::byte> &buffer : buffers)
        workers.emplace_back([&hashing, &buffer] { hashing.work(buffer); });
    for (std::size_t i = 0; i < names.size(); ++i)
        report(i, hashing.wait_for(i));
}

} // namespace gost94sum
