// The block cipher as the modes see it: a bulk call for blocks whose inputs
// are all known (ECB, CBC and CFB decryption, the counter modes), which
// always runs on the constant-time bulk kernel the registry chose when the
// cipher was made, once per call, and a serial call for the one block of a
// feedback chain (CBC and CFB encryption).
//
// SetCipher is a set's cipher, constant-time throughout: its serial call
// uses the table-free packed rounds. BuiltinTableCipher is the built-in
// set's cipher as the legacy functions run it: bulk calls as SetCipher's,
// serial calls through the built-in expanded byte tables, whose lookups are
// indexed by key and data.
#pragma once

#include <cstddef>

#include "core/key.hpp"
#include "core/packed_rounds.hpp"
#include "core/table_rounds.hpp"
#include "kernels/registry.hpp"
#include "sbox/set.hpp"

namespace velmoran::internal {

// The key copy is wiped when the cipher goes out of scope.
struct SetCipher {
    const Sbox *set;
    Key key;
    const BulkKernel *bulk;

    SetCipher(const Sbox *s, const Key &k)
        : set(s), key(k), bulk(&bulk_kernel(*s)) {}
    SetCipher(const SetCipher &) = delete;
    ~SetCipher() { wipe(&key, sizeof key); }

    void encrypt(const unsigned char *in, unsigned char *out,
                 std::size_t n) const {
        bulk->fn.encrypt(*set, in, out, n, key);
    }
    void decrypt(const unsigned char *in, unsigned char *out,
                 std::size_t n) const {
        bulk->fn.decrypt(*set, in, out, n, key);
    }
    void encrypt_serial(const unsigned char *in, unsigned char *out) const {
        crypt_block(*set, in, out, key, false);
    }
};

struct BuiltinTableCipher : SetCipher {
    explicit BuiltinTableCipher(const Key &k) : SetCipher(&builtin_sbox(), k) {}

    void encrypt_serial(const unsigned char *in, unsigned char *out) const {
        encrypt_block(in, out, key);
    }
};

} // namespace velmoran::internal
