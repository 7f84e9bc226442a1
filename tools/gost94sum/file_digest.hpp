// The GOST R 34.11-94 digest under an S-box set of one file, or of
// standard input for "-", read in chunks through a caller-owned buffer so
// memory stays bounded; the file's descriptor comes from the budget.
#pragma once

#include "descriptor_budget.hpp"

#include <velmoran.hpp>

#include <cstddef>
#include <span>
#include <string>

namespace gost94sum {

struct FileDigest {
    int error = 0; // errno of the failed open or read; 0 on success
    velmoran::Digest digest{};
};

FileDigest digest_file(const std::string &name, velmoran::SboxSet set,
                       std::span<std::byte> buffer, DescriptorBudget &budget);

} // namespace gost94sum
