// Digests of several files on one thread at once: up to
// VELMORAN_HASH94_MULTI_MAX files are read a chunk each in turn, and the
// whole chunks are hashed side by side by velmoran_hash94_multi_update. A
// file that ends is finished on its own and its place taken by the next
// file.
#pragma once

#include "descriptor_budget.hpp"
#include "file_digest.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gost94sum {

// The buffers of one thread: a chunk for every file it reads at once.
class BatchBuffers {
  public:
    BatchBuffers(std::size_t files, std::size_t chunk);
    std::size_t files() const { return chunks_.size(); }
    std::span<std::byte> chunk(std::size_t i) { return chunks_[i]; }

  private:
    std::vector<std::vector<std::byte>> chunks_;
};

// The most files a thread reads at once.
std::size_t batch_files_limit();

// Digests names[first] and then the files take() hands out (indices into
// names, none of them "-"), each under sets[i], up to buffers.files() at a
// time and fewer while the budget has no descriptor free; report(i,
// result) receives each file's result as soon as it is done.
void digest_batch(
    std::span<const std::string> names, std::span<const velmoran::SboxSet> sets,
    std::size_t first, const std::function<std::optional<std::size_t>()> &take,
    const std::function<void(std::size_t, const FileDigest &)> &report,
    BatchBuffers &buffers, DescriptorBudget &budget);

} // namespace gost94sum
