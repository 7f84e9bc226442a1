// Runs a kernel under valgrind memcheck with its key and data marked
// undefined. Memcheck then reports every conditional jump and every memory
// address that depends on them: code free of such reports has no branch
// and no table lookup indexed by a secret, the two ways a cipher leaks
// through timing and the cache.
//
//   constant_time_probe avx2      the AVX2 bulk kernel and the AVX2 hash
//                                 step over a run of blocks
//   constant_time_probe avx512    the AVX-512 bulk kernel and the AVX-512
//                                 hash step, when the CPU memcheck
//                                 emulates reports AVX-512
//   constant_time_probe hash      GOST_hashupdate and GOST_hashfinal on a
//                                 secret message, and velmoran_hash94,
//                                 velmoran_hmac94 and PBKDF2 with a secret
//                                 message, key and password, on a CPU with
//                                 AVX2
//   constant_time_probe sliced    the portable kernel's bit-sliced groups
//                                 of 64 blocks
//   constant_time_probe standard  the standard interface's block-by-block
//                                 paths (CBC and CFB encryption, the
//                                 IMIT, key meshing) under CryptoPro-A
//   constant_time_probe portable  the byte-table kernels, which must be seen
//   constant_time_probe multi     the AVX2 multi-buffer hash kernel, and the
//                                 update of several contexts at once on
//                                 the kernel dispatch picks
//   constant_time_probe multi512  the AVX-512 multi-buffer hash kernel:
//                                 skipped, as valgrind 3.19 decodes no
//                                 AVX-512 and hides it from CPUID
//   constant_time_probe public    the public-data hash path, which is not
//                                 constant-time and must be seen too
//
// Exit 77: no AVX2 (or AVX-512) kernel on this CPU or in this build. Under
// valgrind the CPU is valgrind's own: valgrind 3.19 reports no AVX-512 and
// stops with SIGILL at the first AVX-512 instruction, so there the avx512
// case is skipped and says so. Every result is
// checked against the table-based path computed beforehand on the same
// values, so the probe runs the real computation and not a shortcut.
#include <valgrind/memcheck.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "core/table_rounds.hpp"
#include "core/packed_rounds.hpp"
#include "kernels/kernels.hpp"
#include "kernels/multi_hash.hpp"
#include "kernels/registry.hpp"
#include "velmoran.h"

namespace {

using Kernel = void(const velmoran::internal::Sbox &, const unsigned char *,
                    unsigned char *, std::size_t,
                    const velmoran::internal::Key &);
using FourKernel = void(const velmoran::internal::Sbox &, uint32_t (&)[4],
                        uint32_t (&)[4], const velmoran::internal::Key (&)[4]);
using HashKernel = void(const velmoran::internal::Sbox &, uint32_t *,
                        const unsigned char *, std::size_t);

template <typename T> void secret(T *p, std::size_t n) {
    VALGRIND_MAKE_MEM_UNDEFINED(p, n * sizeof(T));
}
template <typename T> void public_result(T *p, std::size_t n) {
    VALGRIND_MAKE_MEM_DEFINED(p, n * sizeof(T));
}

std::vector<unsigned char> random_bytes(std::mt19937 &gen, std::size_t n) {
    std::vector<unsigned char> v(n);
    for (auto &b : v)
        b = static_cast<unsigned char>(gen());
    return v;
}

// Block counts: a short pass, exactly one pass of 32, whole passes with a
// short tail.
constexpr std::size_t kCounts[] = {1, 7, 32, 33, 100};
// For the AVX-512 kernel: one group of 16, a pass of 128, a pass and a short
// one.
constexpr std::size_t kAvx512Counts[] = {5, 16, 128, 200};
// Whole bit-sliced groups only: one, and two in a row.
constexpr std::size_t kSlicedCounts[] = {64, 128};

template <std::size_t N>
bool probe_bulk(Kernel *encrypt, Kernel *decrypt,
                const std::size_t (&counts)[N], bool any_set = true) {
    std::mt19937 gen(28147);
    bool ok = true;
    // The built-in set, and CryptoPro-A: the set is data the kernel takes.
    for (const velmoran::internal::Sbox *s :
         {&velmoran::internal::kSboxSets[0], &velmoran::internal::kSboxSets[3]})
        for (std::size_t n : any_set || s == &velmoran::internal::kSboxSets[0]
                                 ? std::span<const std::size_t>(counts)
                                 : std::span<const std::size_t>()) {
            std::vector<unsigned char> raw_key = random_bytes(gen, 32),
                                       data = random_bytes(gen, 8 * n),
                                       expected(8 * n), enc(8 * n), dec(8 * n);
            const velmoran::internal::Key clear_key =
                velmoran::internal::load_key(raw_key.data());
            for (std::size_t at = 0; at < data.size(); at += 8)
                velmoran::internal::crypt_block(*s, data.data() + at,
                                                expected.data() + at, clear_key,
                                                false);

            secret(raw_key.data(), raw_key.size());
            secret(data.data(), data.size());
            const velmoran::internal::Key key =
                velmoran::internal::load_key(raw_key.data());
            encrypt(*s, data.data(), enc.data(), n, key);
            decrypt(*s, enc.data(), dec.data(), n, key);

            public_result(enc.data(), enc.size());
            public_result(dec.data(), dec.size());
            public_result(data.data(), data.size());
            if (enc != expected || dec != data) {
                std::fprintf(stderr, "%zu blocks: wrong result\n", n);
                ok = false;
            }
        }
    return ok;
}

#if VELMORAN_SIMD
// The hash step over a run of blocks, from a secret chaining value, under
// every S-box set.
bool probe_hash_blocks(HashKernel *hash_blocks) {
    std::mt19937 gen(3411);
    bool ok = true;
    for (const velmoran::internal::Sbox &set : velmoran::internal::kSboxSets) {
        std::vector<unsigned char> blocks = random_bytes(gen, 32 * 3);
        uint32_t h[8], want[8];
        for (int i = 0; i < 8; ++i)
            h[i] = want[i] = static_cast<uint32_t>(gen());
        velmoran::internal::portable::hash_blocks(set, want, blocks.data(), 3);
        secret(h, 8);
        secret(blocks.data(), blocks.size());
        hash_blocks(set, h, blocks.data(), 3);
        public_result(h, 8);
        if (!std::equal(h, h + 8, want)) {
            std::fprintf(stderr, "hash blocks: wrong chaining value\n");
            ok = false;
        }
    }
    return ok;
}
#endif

#if VELMORAN_SIMD
// A multi-buffer kernel on 16 secret messages from secret chaining values,
// then the context-level update on them, each context starting with a
// different number of pending bytes.
bool probe_multi(velmoran::internal::MultiHashFn kernel) {
    constexpr std::size_t n = velmoran::internal::kMultiMessages, blocks = 3;
    std::mt19937 gen(1611);
    std::vector<unsigned char> data = random_bytes(gen, 32 * blocks * n);
    uint32_t h[n][8], want[n][8];
    const unsigned char *ptr[n];
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 8; ++k)
            h[i][k] = want[i][k] = static_cast<uint32_t>(gen());
        ptr[i] = data.data() + 32 * blocks * i;
        velmoran::internal::portable::hash_blocks(
            velmoran::internal::builtin_sbox(), want[i], ptr[i], blocks);
    }
    secret(&h[0][0], 8 * n);
    secret(data.data(), data.size());
    kernel(velmoran::internal::builtin_sbox(), h, ptr, n, blocks);
    public_result(&h[0][0], 8 * n);
    public_result(data.data(), data.size());
    bool ok = true;
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < 8; ++k)
            if (h[i][k] != want[i][k]) {
                std::fprintf(stderr, "multi-buffer lane %zu: wrong chain\n", i);
                ok = false;
            }

    GOST_hashcontext ctx[n], clear[n];
    GOST_hashcontext *live[n];
    for (std::size_t i = 0; i < n; ++i) {
        std::memset(&ctx[i], 0, sizeof ctx[i]);
        GOST_hashupdate(data.data(), static_cast<int32_t>(i), &ctx[i]);
        clear[i] = ctx[i];
        GOST_hashupdate(ptr[i], 80, &clear[i]);
        live[i] = &ctx[i];
    }
    // The checksum, the chain and the pending bytes: the bit count and the
    // pending count only follow the lengths, which are public.
    for (std::size_t i = 0; i < n; ++i) {
        secret(ctx[i].checksum, 8);
        secret(ctx[i].chain, 8);
        secret(ctx[i].pending, 32);
    }
    secret(data.data(), data.size());
    velmoran::internal::hash_update_multi(live, ptr, n, 80);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char got[32], expected[32];
        GOST_hashfinal(got, &ctx[i]);
        GOST_hashfinal(expected, &clear[i]);
        public_result(got, 32);
        if (std::memcmp(got, expected, 32) != 0) {
            std::fprintf(stderr, "context %zu: wrong digest\n", i);
            ok = false;
        }
    }
    return ok;
}
#endif

// Four blocks, each under its own key, as the portable hash step runs them.
bool probe_four(FourKernel *encrypt_four) {
    std::mt19937 gen(3411);
    const auto word = [&gen] { return static_cast<uint32_t>(gen()); };
    velmoran::internal::Key keys[4];
    uint32_t a[4], b[4], want_a[4], want_b[4];
    for (int j = 0; j < 4; ++j) {
        for (auto &w : keys[j].k)
            w = word();
        a[j] = want_a[j] = word();
        b[j] = want_b[j] = word();
        velmoran::internal::encrypt_words(want_a[j], want_b[j], keys[j]);
    }
    secret(keys, 4);
    secret(a, 4);
    secret(b, 4);
    encrypt_four(velmoran::internal::builtin_sbox(), a, b, keys);
    public_result(a, 4);
    public_result(b, 4);
    for (int j = 0; j < 4; ++j)
        if (a[j] != want_a[j] || b[j] != want_b[j]) {
            std::fprintf(stderr, "four-block lane %d: wrong result\n", j);
            return false;
        }
    return true;
}

// The whole hash on a secret message: absorbing, the checksum, the length
// and the step function, split over two updates.
bool probe_hash() {
    std::mt19937 gen(1994);
    bool ok = true;
    for (std::size_t n : {1u, 31u, 32u, 33u, 64u, 100u, 1000u}) {
        std::vector<unsigned char> message = random_bytes(gen, n), expected(32),
                                   digest(32);
        GOST_hashcontext clear{};
        GOST_hashupdate(message.data(), static_cast<int32_t>(n), &clear);
        GOST_hashfinal(expected.data(), &clear);

        secret(message.data(), message.size());
        GOST_hashcontext ctx{};
        const auto half = static_cast<int32_t>(n / 2);
        GOST_hashupdate(message.data(), half, &ctx);
        GOST_hashupdate(message.data() + half, static_cast<int32_t>(n) - half,
                        &ctx);
        GOST_hashfinal(digest.data(), &ctx);
        public_result(digest.data(), digest.size());
        if (digest != expected) {
            std::fprintf(stderr, "%zu-byte message: wrong digest\n", n);
            ok = false;
        }
    }
    return ok;
}

// The standard interface under the CryptoPro set: the hash of a secret
// message split over two updates, the HMAC of one under a secret key (the
// long key hashed first), and PBKDF2 from a secret password.
bool probe_standard_hash() {
    std::mt19937 gen(2104);
    const velmoran_sbox *cp = velmoran_sbox_find("1.2.643.2.2.30.1");
    bool ok = true;
    for (std::size_t n : {1u, 33u, 100u}) {
        std::vector<unsigned char> key = random_bytes(gen, n),
                                   message = random_bytes(gen, n),
                                   expected(3 * 32), got(3 * 32);
        const auto run = [&](unsigned char *out) {
            velmoran_hash94 h;
            velmoran_hash94_init(&h, cp);
            velmoran_hash94_update(&h, message.data(), n / 2);
            velmoran_hash94_update(&h, message.data() + n / 2, n - n / 2);
            velmoran_hash94_final(&h, out);
            velmoran_hmac94 m;
            velmoran_hmac94_init(&m, cp, key.data(), key.size());
            velmoran_hmac94_update(&m, message.data(), n);
            velmoran_hmac94_final(&m, out + 32);
            velmoran_pbkdf2_hmac94(cp, key.data(), key.size(), message.data(),
                                   n, 2, out + 64, 32);
        };
        run(expected.data());
        secret(key.data(), key.size());
        secret(message.data(), message.size());
        run(got.data());
        public_result(got.data(), got.size());
        if (got != expected) {
            std::fprintf(stderr, "%zu bytes: wrong hash, HMAC or PBKDF2\n", n);
            ok = false;
        }
    }
    return ok;
}

// The public-data hash path on a secret message: its lookups are indexed
// by the data, which memcheck must report.
bool probe_public() {
    std::mt19937 gen(3412);
    std::vector<unsigned char> blocks = random_bytes(gen, 32 * 3);
    uint32_t h[8], want[8];
    for (int i = 0; i < 8; ++i)
        h[i] = want[i] = static_cast<uint32_t>(gen());
    velmoran::internal::portable::hash_blocks(
        velmoran::internal::builtin_sbox(), want, blocks.data(), 3);
    secret(blocks.data(), blocks.size());
    velmoran::internal::public_hash_kernel(velmoran::internal::builtin_sbox())
        .fn(velmoran::internal::builtin_sbox(), h, blocks.data(), 3);
    public_result(h, 8);
    for (int i = 0; i < 8; ++i)
        if (h[i] != want[i]) {
            std::fprintf(stderr, "public hash: wrong chaining value\n");
            return false;
        }
    return true;
}

// CBC and CFB encryption of whole blocks, CFB across a key meshing and
// byte by byte, and the IMIT, all on the table-free single-block rounds.
bool probe_standard() {
    std::mt19937 gen(4357);
    const velmoran_sbox *s = velmoran_sbox_find("1.2.643.2.2.31.1");
    std::vector<unsigned char> key = random_bytes(gen, 32),
                               iv = random_bytes(gen, 8),
                               data = random_bytes(gen, 1040);
    using Mode = int(velmoran_cipher *, const void *, void *, size_t);
    struct Run {
        std::vector<unsigned char> cbc, cfb, mac;
    };
    auto run = [&](bool hide) {
        if (hide) {
            secret(key.data(), key.size());
            secret(data.data(), data.size());
        }
        Run r{std::vector<unsigned char>(64), std::vector<unsigned char>(1040),
              std::vector<unsigned char>(8)};
        velmoran_cipher c;
        velmoran_cipher_init(&c, s, key.data(), iv.data(), 0);
        velmoran_cbc_encrypt(&c, data.data(), r.cbc.data(), 64);
        velmoran_cipher_init(&c, s, key.data(), iv.data(),
                             VELMORAN_KEY_MESHING);
        Mode *cfb = velmoran_cfb_encrypt;
        cfb(&c, data.data(), r.cfb.data(), 3);
        cfb(&c, data.data() + 3, r.cfb.data() + 3, 1037);
        velmoran_imit m;
        velmoran_imit_init(&m, s, key.data(), iv.data(), VELMORAN_KEY_MESHING);
        velmoran_imit_update(&m, data.data(), 1040);
        velmoran_imit_final(&m, r.mac.data(), 8);
        for (auto *v : {&r.cbc, &r.cfb, &r.mac, &key, &data})
            public_result(v->data(), v->size());
        return r;
    };
    const Run want = run(false), got = run(true);
    if (got.cbc != want.cbc || got.cfb != want.cfb || got.mac != want.mac) {
        std::fprintf(stderr, "standard interface: wrong result\n");
        return false;
    }
    return true;
}

int verdict(bool ok) { return ok ? 0 : 1; }

bool have_avx2() {
#if VELMORAN_SIMD
    if (velmoran::internal::cpu_features() & velmoran::internal::kCpuAvx2)
        return true;
    std::printf("this CPU has no AVX2\n");
#else
    std::printf("built without the AVX2 kernels (VELMORAN_SIMD=OFF)\n");
#endif
    return false;
}

bool have_avx512() {
#if VELMORAN_SIMD
    if (velmoran::internal::cpu_features() & velmoran::internal::kCpuAvx512)
        return true;
    std::printf("skipped: no AVX-512 on the CPU valgrind emulates (valgrind "
                "3.19 cannot run AVX-512 instructions); the AVX-512 kernels "
                "are not probed\n");
#else
    std::printf("skipped: no AVX-512 kernel (VELMORAN_SIMD=OFF)\n");
#endif
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (!RUNNING_ON_VALGRIND) {
        std::fprintf(stderr, "run under valgrind --tool=memcheck\n");
        return 2;
    }
    const char *which = argc > 1 ? argv[1] : "";
    if (std::strcmp(which, "portable") == 0) {
        return verdict(probe_bulk(
            velmoran::internal::portable::encrypt_table_lanes,
            velmoran::internal::portable::decrypt_table_lanes, kCounts));
    }
    if (std::strcmp(which, "public") == 0)
        return verdict(probe_public());
    if (std::strcmp(which, "sliced") == 0)
        return verdict(
            probe_four(velmoran::internal::portable::encrypt_four) &&
            probe_bulk(velmoran::internal::portable::encrypt_sliced_builtin,
                       velmoran::internal::portable::decrypt_sliced_builtin,
                       kCounts, false) &&
            probe_bulk(velmoran::internal::portable::encrypt_sliced,
                       velmoran::internal::portable::decrypt_sliced, kCounts));
    if (std::strcmp(which, "standard") == 0)
        return verdict(probe_standard());
    if (std::strcmp(which, "hash") == 0)
        return have_avx2() ? verdict(probe_hash() && probe_standard_hash())
                           : 77;
    if (std::strcmp(which, "avx2") == 0) {
        if (!have_avx2())
            return 77;
#if VELMORAN_SIMD
        const bool bulk =
            probe_bulk(velmoran::internal::avx2::encrypt_blocks,
                       velmoran::internal::avx2::decrypt_blocks, kCounts);
        return verdict(
            probe_hash_blocks(velmoran::internal::avx2::hash_blocks) && bulk);
#endif
    }
    if (std::strcmp(which, "multi") == 0) {
        if (!have_avx2())
            return 77;
#if VELMORAN_SIMD
        return verdict(
            probe_multi(velmoran::internal::avx2::hash_blocks_multi));
#endif
    }
    if (std::strcmp(which, "multi512") == 0) {
        // valgrind 3.19 has no decoder for AVX-512 (the first instruction
        // raises SIGILL) and clears the AVX-512 bits of CPUID for its guest.
        std::printf(
            "skipped: no AVX-512 under valgrind (it does not decode "
            "AVX-512); the AVX-512 multi-buffer kernel is not probed\n");
        return 77;
    }
    if (std::strcmp(which, "avx512") == 0) {
        if (!have_avx512())
            return 77;
#if VELMORAN_SIMD
        const bool bulk = probe_bulk(velmoran::internal::avx512::encrypt_blocks,
                                     velmoran::internal::avx512::decrypt_blocks,
                                     kAvx512Counts);
        return verdict(
            probe_hash_blocks(velmoran::internal::avx512::hash_blocks) && bulk);
#endif
    }
    std::fprintf(
        stderr,
        "usage: %s "
        "avx2|avx512|hash|sliced|standard|portable|multi|multi512|public\n",
        argv[0]);
    return 2;
}
