// The key a sectioned stream moves on to: CryptoPro key meshing's and
// CTR-ACPKM's, the steps the modes take inside a context, for callers that
// keep a stream's key themselves.
#include "modes/key_meshing.hpp"
#include "modes/magma.hpp"
#include "standard/contexts.hpp"

using namespace velmoran::internal;

extern "C" int velmoran_mesh_key(const velmoran_sbox *s, const void *key32,
                                 void *next32) {
    if (key32 == nullptr || next32 == nullptr)
        return -1;
    const Sbox &set = set_or_builtin(s);
    Key key = load_key(key32);
    mesh_key(set, key, nullptr, bulk_kernel(set));
    auto *out = static_cast<unsigned char *>(next32);
    for (int i = 0; i < 8; ++i)
        store32(out + 4 * i, key.k[i]);
    wipe(&key, sizeof key);
    return 0;
}

extern "C" int velmoran_magma_acpkm_key(const void *key32, void *next32) {
    if (key32 == nullptr || next32 == nullptr)
        return -1;
    MagmaCipher cipher{load_magma_key(key32)};
    cipher.acpkm();
    auto *out = static_cast<unsigned char *>(next32);
    for (int i = 0; i < 8; ++i)
        store_be32(out + 4 * i, cipher.key.k[i]);
    return 0;
}
