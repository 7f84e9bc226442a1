#include "ordered_hashing.hpp"

#include "batch_digest.hpp"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace gost94sum {
namespace {

// Large enough that reading costs little beside hashing, small enough to
// stay in the core's cache beside the tables; one per file a thread reads.
constexpr std::size_t kChunkSize = 64 * 1024;

// Entries held at once: per thread, enough that the threads run well ahead
// of the reporting, so that they rarely wait for each other; in all, few
// enough that the window stays small beside the program (each entry holds
// a result and a name, about a hundred bytes with a short name).
constexpr std::size_t kWindowPerJob = 64;
constexpr std::size_t kMaxWindow = 4096;
// The bytes of the names held at once: the window takes fewer entries when
// the names are long, so that its memory stays bounded whatever their
// length. An entry is let in whenever this many are not yet held, so a
// single name longer still passes alone.
constexpr std::size_t kMaxWindowNameBytes = 1 << 20;

struct Entry {
    bool has_file = false;
    std::size_t stdin_turn = 0; // place among the "-" entries
    std::optional<FileDigest> result;
};

// The window of entries read and not yet reported, and the threads that
// hash its files. The window is a ring of slots, the names apart from the
// rest so that a thread can take them as a list; a slot is reused only
// once its entry has been reported, so threads may hold slot numbers.
// Threads start as files arrive, up to `jobs`.
class Hashing {
  public:
    Hashing(unsigned jobs, std::size_t window)
        : jobs_(std::max(jobs, 1u)), names_(window), sets_(window),
          entries_(window) {}

    // Stops the workers, each after the files in its hands, before they
    // are joined: on an exception the window may still hold work.
    ~Hashing() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        work_ready_.notify_all();
        stdin_turn_changed_.notify_all();
    }

    Hashing(const Hashing &) = delete;
    Hashing &operator=(const Hashing &) = delete;

    std::size_t held() const { return added_ - reported_; }
    std::size_t held_name_bytes() const { return name_bytes_; }

    void add_nothing() { entries_[added_++ % entries_.size()] = Entry{}; }

    // Queues a file; no thread sees it before the next publish().
    void add_file(std::string name, velmoran::SboxSet set) {
        const std::size_t slot = added_++ % entries_.size();
        Entry &entry = entries_[slot] = Entry{};
        entry.has_file = true;
        name_bytes_ += name.size();
        names_[slot] = std::move(name);
        sets_[slot] = set;
        if (names_[slot] == "-")
            entry.stdin_turn = stdin_entries_++;
        queued_.push_back(slot);
    }

    // Hands the files queued since the last call to the threads at once,
    // starting threads where there are more files than idle ones. A new
    // thread reads up to its share of the files at once, and no more than
    // the multi-buffer kernel steps together.
    void publish() {
        if (queued_.empty())
            return;
        std::size_t starting = 0, share = 1;
        {
            std::lock_guard lock(mutex_);
            pending_.insert(pending_.end(), queued_.begin(), queued_.end());
            queued_.clear();
            if (pending_.size() > idle_)
                starting =
                    std::min(pending_.size() - idle_, jobs_ - workers_.size());
            const std::size_t threads = workers_.size() + starting;
            if (threads != 0)
                share = (pending_.size() + threads - 1) / threads;
        }
        work_ready_.notify_all();
        const std::size_t files = std::min(share, batch_files_limit());
        for (; starting > 0; --starting) {
            // Allocated here, so that running out of memory is reported
            // rather than ending a worker thread.
            BatchBuffers &buffers = buffers_.emplace_back(files, kChunkSize);
            workers_.emplace_back([this, &buffers] { work(buffers); });
        }
    }

    // Waits for the oldest entry's result, drops the entry and hands the
    // result and the name to `report`.
    void report_oldest(const DigestReport &report) {
        const std::size_t slot = reported_ % entries_.size();
        Entry &oldest = entries_[slot];
        std::optional<FileDigest> result;
        if (oldest.has_file) {
            std::unique_lock lock(mutex_);
            awaited_ = slot;
            done_.wait(lock, [&] { return oldest.result.has_value(); });
            awaited_ = kNone;
            result = oldest.result;
        }
        // No worker reads a name once its result is in.
        const std::string name = std::exchange(names_[slot], std::string());
        name_bytes_ -= name.size();
        ++reported_;
        report(result ? &*result : nullptr, name);
    }

  private:
    static constexpr std::size_t kNone = SIZE_MAX;

    // Worker: takes the next file in list order until the window closes,
    // and with it as many more as its buffers hold, up to the next "-".
    void work(BatchBuffers &buffers) {
        const auto store = [this](std::size_t slot, const FileDigest &result) {
            bool awaited;
            {
                std::lock_guard lock(mutex_);
                entries_[slot].result = result;
                awaited = slot == awaited_;
            }
            if (awaited)
                done_.notify_one();
        };
        for (;;) {
            const std::optional<std::size_t> slot = take(true);
            if (!slot)
                return;
            if (names_[*slot] == "-")
                store(*slot, digest_stdin(*slot, buffers.chunk(0)));
            else if (buffers.files() == 1)
                store(*slot, digest_file(names_[*slot], sets_[*slot],
                                         buffers.chunk(0), budget_));
            else
                digest_batch(
                    names_, sets_, *slot, [this] { return take(false); }, store,
                    buffers, budget_);
        }
    }

    // The next published file in list order: for a worker's first file
    // (wait true) waiting for one until the window closes; for a batch
    // (wait false) none unless one is there and is not "-".
    std::optional<std::size_t> take(bool wait) {
        std::unique_lock lock(mutex_);
        if (wait) {
            ++idle_;
            work_ready_.wait(lock,
                             [&] { return closing_ || !pending_.empty(); });
            --idle_;
        }
        if (closing_ || pending_.empty() ||
            (!wait && names_[pending_.front()] == "-"))
            return std::nullopt;
        const std::size_t slot = pending_.front();
        pending_.pop_front();
        return slot;
    }

    // Every "-" reads standard input to its end, one after the other as
    // listed; a later one waits for the earlier ones. Files are taken in
    // list order, so the earlier ones are already running: no deadlock.
    FileDigest digest_stdin(std::size_t slot, std::span<std::byte> buffer) {
        {
            std::unique_lock lock(mutex_);
            const std::size_t turn = entries_[slot].stdin_turn;
            stdin_turn_changed_.wait(
                lock, [&] { return closing_ || stdin_turn_ == turn; });
            if (closing_)
                return FileDigest{ECANCELED, {}};
        }
        FileDigest result = digest_file("-", sets_[slot], buffer, budget_);
        {
            std::lock_guard lock(mutex_);
            ++stdin_turn_;
        }
        stdin_turn_changed_.notify_all();
        return result;
    }

    const std::size_t jobs_;
    DescriptorBudget budget_; // shared by the workers
    // Written by the calling thread only, a slot before it is published.
    std::vector<std::string> names_;
    std::vector<velmoran::SboxSet> sets_;
    std::vector<Entry> entries_; // results under mutex_

    // The calling thread's alone.
    std::size_t added_ = 0, reported_ = 0;
    std::size_t name_bytes_ = 0;      // of the names held
    std::vector<std::size_t> queued_; // slots not yet published
    std::size_t stdin_entries_ = 0;

    std::mutex mutex_; // guards what follows, and every entry's result
    std::condition_variable work_ready_;
    std::condition_variable done_;
    std::condition_variable stdin_turn_changed_;
    std::deque<std::size_t> pending_; // slots no worker has taken yet
    std::size_t idle_ = 0;            // workers waiting for a file
    std::size_t awaited_ = kNone;     // the slot the caller waits for
    std::size_t stdin_turn_ = 0;
    bool closing_ = false;

    std::deque<BatchBuffers> buffers_;  // one set per worker
    std::vector<std::jthread> workers_; // joined first
};

} // namespace

void hash_in_order(unsigned jobs, const ListSource &next,
                   const DigestReport &report) {
    const std::size_t window =
        std::min(kWindowPerJob * std::max(jobs, 1u), kMaxWindow);
    Hashing hashing(jobs, window);
    bool more = true;
    std::string name;
    velmoran::SboxSet set = velmoran::SboxSet::Gost3411Test;
    for (;;) {
        while (more && hashing.held() < window &&
               hashing.held_name_bytes() < kMaxWindowNameBytes) {
            switch (next(name, set)) {
            case NextEntry::File: hashing.add_file(std::move(name), set); break;
            case NextEntry::Nothing: hashing.add_nothing(); break;
            case NextEntry::End: more = false; break;
            }
        }
        hashing.publish();
        if (hashing.held() == 0)
            return;
        // Down to half the window before reading on, so that the threads
        // are handed files in batches rather than one at a time.
        const std::size_t low = more ? window / 2 : 0;
        const std::size_t low_bytes = more ? kMaxWindowNameBytes / 2 : 0;
        do
            hashing.report_oldest(report);
        while (hashing.held() > low || hashing.held_name_bytes() > low_bytes);
    }
}

} // namespace gost94sum
