#include "descriptor_budget.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace gost94sum {
namespace {

// Kept free beside what is open at the start, for the C library.
constexpr std::size_t kMargin = 2;

// How long a caller that holds no descriptor retries when the system
// gives none, while nothing of the budget's is open to wait for.
constexpr auto kRetryPause = std::chrono::milliseconds(10);
constexpr unsigned kRetries = 200;

// Probing each number is the fallback where /proc is missing; beyond this
// many the count is taken as the whole probe.
constexpr std::size_t kMaxProbe = 1 << 16;

std::size_t descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 ||
        limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > SIZE_MAX)
        return SIZE_MAX;
    return static_cast<std::size_t>(limit.rlim_cur);
}

// The descriptors this process has open, from /proc/self/fd (whose own
// descriptor it lists too), or by asking after each number below `limit`.
std::size_t open_descriptors(std::size_t limit) {
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        std::size_t count = 0;
        while (const dirent *entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        ::closedir(dir);
        return count > 0 ? count - 1 : 0;
    }
    std::size_t count = 0;
    const int last = static_cast<int>(std::min(limit, kMaxProbe));
    for (int fd = 0; fd < last; ++fd)
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            ++count;
    return count;
}

} // namespace

DescriptorBudget::DescriptorBudget() {
    const std::size_t limit = descriptor_limit();
    const std::size_t taken = open_descriptors(limit) + kMargin;
    limit_ = limit > taken ? limit - taken : 1;
}

std::optional<int> DescriptorBudget::open(const std::string &name, bool holding,
                                          int &error) {
    std::unique_lock lock(mutex_);
    unsigned retries = 0;
    for (;;) {
        // Those that hold none go first, so that each thread keeps at
        // least one file going.
        if (in_use_ >= limit_ || (holding && waiting_ > 0)) {
            if (holding) {
                error = 0;
                return std::nullopt;
            }
            ++waiting_;
            released_.wait(lock, [&] { return in_use_ < limit_; });
            --waiting_;
        }
        ++in_use_;
        lock.unlock();
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        const int failure = errno;
        lock.lock();
        if (fd >= 0)
            return fd;
        --in_use_;
        if (failure != EMFILE && failure != ENFILE) {
            error = failure;
            return std::nullopt;
        }
        // Fewer descriptors are to be had than planned for: plan with
        // those held now, and wait for one of them.
        limit_ = std::max<std::size_t>(in_use_, 1);
        if (holding) {
            error = 0;
            return std::nullopt;
        }
        if (in_use_ == 0) {
            // None of ours to wait for: others hold them, in this
            // process or on the system.
            if (++retries > kRetries) {
                error = failure;
                return std::nullopt;
            }
            released_.wait_for(lock, kRetryPause);
        }
    }
}

void DescriptorBudget::close(int fd) {
    ::close(fd);
    {
        std::lock_guard lock(mutex_);
        --in_use_;
    }
    released_.notify_all();
}

} // namespace gost94sum
