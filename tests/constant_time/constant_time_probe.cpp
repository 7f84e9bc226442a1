// Runs a bulk kernel under valgrind memcheck with its key and data marked
// undefined. Memcheck then reports every conditional jump and every memory
// address that depends on them: a kernel free of such reports has no
// branch and no table lookup indexed by a secret, the two ways a cipher
// leaks through timing and the cache.
//
//   constant_time_probe avx2      the AVX2 kernel (exit 77: no AVX2 here)
//   constant_time_probe portable  the byte-table kernel, which must be seen
//
// The kernel's results are checked against the single-block transform, so
// the probe runs the real computation and not a shortcut.
#include <valgrind/memcheck.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "gost_core.hpp"
#include "kernel.hpp"

namespace {

using Kernel = void(const unsigned char *, unsigned char *, std::size_t,
                    const velmoran::Key &);

// Block counts: a short pass, exactly one pass of 32, whole passes with a
// short tail.
constexpr std::size_t kCounts[] = {1, 7, 32, 33, 100};

bool probe(Kernel *encrypt, Kernel *decrypt) {
    std::mt19937 gen(28147);
    bool ok = true;
    for (std::size_t n : kCounts) {
        unsigned char raw_key[32];
        std::vector<unsigned char> data(8 * n), enc(8 * n), dec(8 * n);
        for (auto &b : raw_key)
            b = static_cast<unsigned char>(gen());
        for (auto &b : data)
            b = static_cast<unsigned char>(gen());
        std::vector<unsigned char> expected(8 * n);
        const velmoran::Key clear_key = velmoran::load_key(raw_key);
        for (std::size_t at = 0; at < data.size(); at += 8)
            velmoran::encrypt_block(data.data() + at, expected.data() + at,
                                    clear_key);

        // From here on key and data are secrets to memcheck.
        VALGRIND_MAKE_MEM_UNDEFINED(raw_key, sizeof raw_key);
        VALGRIND_MAKE_MEM_UNDEFINED(data.data(), data.size());
        const velmoran::Key key = velmoran::load_key(raw_key);
        encrypt(data.data(), enc.data(), n, key);
        decrypt(enc.data(), dec.data(), n, key);

        // The results are what the kernel computed; declaring them defined
        // lets them be compared without a report of their own.
        VALGRIND_MAKE_MEM_DEFINED(enc.data(), enc.size());
        VALGRIND_MAKE_MEM_DEFINED(dec.data(), dec.size());
        VALGRIND_MAKE_MEM_DEFINED(data.data(), data.size());
        if (enc != expected || dec != data) {
            std::fprintf(stderr, "%zu blocks: wrong result\n", n);
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (!RUNNING_ON_VALGRIND) {
        std::fprintf(stderr, "run under valgrind --tool=memcheck\n");
        return 2;
    }
    const char *which = argc > 1 ? argv[1] : "";
    if (std::strcmp(which, "portable") == 0)
        return probe(velmoran::portable::encrypt_blocks,
                     velmoran::portable::decrypt_blocks)
                   ? 0
                   : 1;
    if (std::strcmp(which, "avx2") == 0) {
#if VELMORAN_SIMD
        if (velmoran::avx2::supported())
            return probe(velmoran::avx2::encrypt_blocks,
                         velmoran::avx2::decrypt_blocks)
                       ? 0
                       : 1;
        std::printf("this CPU has no AVX2\n");
#else
        std::printf("built without the AVX2 kernel (VELMORAN_SIMD=OFF)\n");
#endif
        return 77;
    }
    std::fprintf(stderr, "usage: %s avx2|portable\n", argv[0]);
    return 2;
}
