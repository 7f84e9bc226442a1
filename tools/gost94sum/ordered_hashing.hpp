// Hashes the files of a list on several threads while the list is still
// being read, and hands the results over in list order, each as soon as it
// and all before it are done. Only a bounded window of entries is held at
// any time, however long the list and its names.
#pragma once

#include "file_digest.hpp"

#include <functional>
#include <string>

namespace gost94sum {

// What the list holds next: a file to hash (its name in `name`, "-" for
// standard input, and the S-box set to hash it under in `set`), an entry
// with nothing to hash that is reported in its place all the same, or the
// end of the list.
enum class NextEntry { File, Nothing, End };
using ListSource =
    std::function<NextEntry(std::string &name, velmoran::SboxSet &set)>;

// The entries' results in list order: the digest of a file entry and its
// name, nullptr and an empty name for an entry with nothing to hash.
using DigestReport =
    std::function<void(const FileDigest *result, const std::string &name)>;

// Reads the list with `next` and calls `report` once for every entry, in
// list order, both on the calling thread, while up to `jobs` threads read
// and hash. Standard input is read by one "-" at a time, in list order.
void hash_in_order(unsigned jobs, const ListSource &next,
                   const DigestReport &report);

} // namespace gost94sum
