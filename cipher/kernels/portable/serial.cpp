// Serial: one block after another through the table-free packed rounds.
// Each nibble's substitution is a shift of the set's packed row, so no
// address and no branch depends on the key or the data. The slowest of the
// constant-time bulk kernels per block, and the one with no pass to fill:
// the bit-sliced kernel hands it a last group of a few blocks.
#include "core/packed_rounds.hpp"
#include "kernels/kernels.hpp"

namespace velmoran::internal::portable {

void encrypt_serial(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
    for (std::size_t i = 0; i < n; ++i)
        crypt_block(s, in + 8 * i, out + 8 * i, key, false);
}

void decrypt_serial(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
    for (std::size_t i = 0; i < n; ++i)
        crypt_block(s, in + 8 * i, out + 8 * i, key, true);
}

} // namespace velmoran::internal::portable
