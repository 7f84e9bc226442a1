// Hashes a list of files on several threads and hands the results over in
// list order, each as soon as it and all before it are done.
#pragma once

#include "file_digest.hpp"

#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace gost94sum {

using DigestReport =
    std::function<void(std::size_t index, const FileDigest &result)>;

// Calls report(i, digest of names[i]) for every i in increasing order, on
// the calling thread, while up to `jobs` threads read and hash. Standard
// input ("-") is read by one file at a time, in list order.
void hash_in_order(std::span<const std::string> names, unsigned jobs,
                   const DigestReport &report);

} // namespace gost94sum
