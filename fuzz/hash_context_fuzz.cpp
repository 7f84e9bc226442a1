// Hash contexts of arbitrary bytes, a damaged pendingcount included, fed to
// GOST_hashupdate and GOST_hashfinal. The context lives in a heap block of
// exactly 132 bytes and the data in one of exactly its length, so any access
// outside them is an AddressSanitizer report. Beyond that, what holds for
// every context holds for these: a split of the data does not change the
// finalised result, the data is only read, and the digest is the chain.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<uint8_t>;

struct Context {
    std::unique_ptr<uint8_t[]> bytes;

    explicit Context(const Buf &from)
        : bytes(new uint8_t[sizeof(GOST_hashcontext)]) {
        std::memcpy(bytes.get(), from.data(), sizeof(GOST_hashcontext));
    }
    GOST_hashcontext *get() {
        return reinterpret_cast<GOST_hashcontext *>(bytes.get());
    }
};

void update(Context &ctx, const Buf &data, std::size_t from, std::size_t n) {
    // Each call gets its own exact copy, so reading past it is seen.
    Buf piece(data.begin() + static_cast<long>(from),
              data.begin() + static_cast<long>(from + n));
    GOST_hashupdate(piece.data(), static_cast<int32_t>(n), ctx.get());
    FUZZ_CHECK(std::equal(piece.begin(), piece.end(),
                          data.begin() + static_cast<long>(from)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
    velmoran_fuzz::FuzzInput input(bytes, size);
    const Buf start = input.bytes(sizeof(GOST_hashcontext));
    const uint32_t split = input.below(65536);
    const auto negative = -static_cast<int32_t>(input.below(65536));
    const Buf data = input.rest();
    const std::size_t at = split % (data.size() + 1);

    Context whole(start), parts(start);
    update(whole, data, 0, data.size());
    update(parts, data, 0, at);
    GOST_hashupdate(data.data(), negative, parts.get()); // no bytes
    update(parts, data, at, data.size() - at);

    // A split may leave a full block pending where one call absorbed it, so
    // the two agree once finalised: same checksum, chain and bit count.
    // Finalising with or without a digest makes no difference, and the
    // digest is the chain.
    auto digest = std::make_unique<uint8_t[]>(32);
    GOST_hashfinal(digest.get(), whole.get());
    GOST_hashfinal(nullptr, parts.get());
    FUZZ_CHECK(std::memcmp(whole.bytes.get(), parts.bytes.get(), 96) == 0);
    FUZZ_CHECK(std::memcmp(whole.bytes.get() + 32, digest.get(), 32) == 0);

    // Final straight on the damaged start, too.
    Context untouched(start);
    GOST_hashfinal(digest.get(), untouched.get());
    return 0;
}
