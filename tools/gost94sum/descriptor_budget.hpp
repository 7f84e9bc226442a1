// The descriptors of the files being read, shared by every thread: no more
// are open at once than the process may open beside what it already holds,
// and a file that finds none free waits for one instead of failing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace gost94sum {

class DescriptorBudget {
  public:
    // The soft RLIMIT_NOFILE less the descriptors open now (standard input,
    // output and error, a checksum list being read, whatever was inherited)
    // and a small margin, but at least one.
    DescriptorBudget();

    DescriptorBudget(const DescriptorBudget &) = delete;
    DescriptorBudget &operator=(const DescriptorBudget &) = delete;

    // Opens `name` read-only. A caller that holds none of the budget's
    // descriptors (`holding` false) waits until one is free; one that
    // holds some gets nothing and `error` 0 instead, and tries again once
    // it has closed one. A descriptor the system refuses (EMFILE, ENFILE)
    // lowers the budget to those held and counts as none free; only when
    // the process holds none at all and a while of retrying brings none is
    // it reported. Otherwise nothing means the file's own failure, its
    // errno in `error`.
    std::optional<int> open(const std::string &name, bool holding, int &error);

    // Closes a descriptor open() gave and hands it to the next waiter.
    void close(int fd);

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::size_t limit_;
    std::size_t in_use_ = 0;
    std::size_t waiting_ = 0; // callers holding none, waiting for one
};

} // namespace gost94sum
