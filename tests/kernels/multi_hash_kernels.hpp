// The multi-buffer hash kernels of the registry, and a whole digest
// computed on one lane of one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/table_rounds.hpp"
#include "kernels/multi_hash.hpp"
#include "kernels/registry.hpp"

namespace velmoran_test {

// The multi-buffer kernels of the registry; present says whether this CPU
// runs the kernel.
struct MultiKernel {
    const char *name;
    velmoran::internal::MultiHashFn fn;
    bool present;
};

inline std::vector<MultiKernel> multi_kernels() {
    std::vector<MultiKernel> k;
    for (const velmoran::internal::MultiHashKernel &m :
         velmoran::internal::multi_hash_kernels())
        k.push_back({m.name, m.fn, m.runs_here()});
    return k;
}

// The GOST R 34.11-94 digest of a message under set s, run on one lane of
// kernel k: the message padded with zeros to whole blocks, then its length
// in bits and its checksum as two more blocks.
inline std::vector<unsigned char>
digest_on(const MultiKernel &k, const velmoran::internal::Sbox &s,
          const std::vector<unsigned char> &msg) {
    std::vector<unsigned char> padded = msg;
    padded.resize((msg.size() + 31) / 32 * 32, 0);
    uint32_t h[1][8] = {};
    const unsigned char *p = padded.data();
    k.fn(s, h, &p, 1, padded.size() / 32);
    unsigned char tail[64] = {};
    const uint64_t bits = 8 * uint64_t(msg.size());
    velmoran::internal::store32(tail, static_cast<uint32_t>(bits));
    velmoran::internal::store32(tail + 4, static_cast<uint32_t>(bits >> 32));
    uint32_t carry = 0;
    for (int w = 0; w < 8; ++w) {
        uint64_t sum = carry;
        for (std::size_t b = 0; b < padded.size(); b += 32)
            sum += velmoran::internal::load32(padded.data() + b + 4 * w);
        // Words of the 256-bit sum, carries passed up.
        velmoran::internal::store32(tail + 32 + 4 * w,
                                    static_cast<uint32_t>(sum));
        carry = static_cast<uint32_t>(sum >> 32);
    }
    p = tail;
    k.fn(s, h, &p, 1, 2);
    std::vector<unsigned char> out(32);
    for (int w = 0; w < 8; ++w)
        velmoran::internal::store32(out.data() + 4 * w, h[0][w]);
    return out;
}

} // namespace velmoran_test
