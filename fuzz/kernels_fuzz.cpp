// The kernels against the single-block transform. For random keys and
// block counts the portable bulk kernel, the AVX2 one (on a CPU that has
// it) and the dispatcher all give what encrypting or decrypting one block
// at a time gives, in place or not, and decryption undoes encryption. The
// hash step's four-block kernels, each block under its own key, give what
// four single encryptions give.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "gost_core.hpp"
#include "kernel.hpp"

namespace {

using Buf = std::vector<uint8_t>;
using Kernel = void(const unsigned char *, unsigned char *, std::size_t,
                    const velmoran::Key &);

using FourKernel = void(uint32_t (&)[4], uint32_t (&)[4],
                        const velmoran::Key (&)[4]);

struct FourKernelName {
    const char *name;
    FourKernel *encrypt;
};

std::vector<FourKernelName> four_kernels() {
    std::vector<FourKernelName> list{
        {"portable", velmoran::portable::encrypt_four},
        {"dispatch", velmoran::encrypt_four},
    };
#if VELMORAN_SIMD
    if (velmoran::avx2::supported())
        list.push_back({"avx2", velmoran::avx2::encrypt_four});
#endif
    return list;
}

struct KernelPair {
    const char *name;
    Kernel *encrypt, *decrypt;
};

std::vector<KernelPair> kernels() {
    std::vector<KernelPair> list{
        {"portable", velmoran::portable::encrypt_blocks,
         velmoran::portable::decrypt_blocks},
        {"dispatch", velmoran::encrypt_blocks, velmoran::decrypt_blocks},
    };
#if VELMORAN_SIMD
    if (velmoran::avx2::supported())
        list.push_back({"avx2", velmoran::avx2::encrypt_blocks,
                        velmoran::avx2::decrypt_blocks});
#endif
    return list;
}

const std::vector<KernelPair> &all_kernels() {
    static const std::vector<KernelPair> list = kernels();
    return list;
}

const std::vector<FourKernelName> &all_four_kernels() {
    static const std::vector<FourKernelName> list = four_kernels();
    return list;
}

void check_four(velmoran_fuzz::FuzzInput &input) {
    velmoran::Key keys[4];
    uint32_t a[4], b[4], want_a[4], want_b[4];
    for (int j = 0; j < 4; ++j) {
        const Buf raw = input.bytes(32), block = input.bytes(8);
        keys[j] = velmoran::load_key(raw.data());
        want_a[j] = velmoran::load32(block.data());
        want_b[j] = velmoran::load32(block.data() + 4);
    }
    std::copy(want_a, want_a + 4, a);
    std::copy(want_b, want_b + 4, b);
    for (int j = 0; j < 4; ++j)
        velmoran::encrypt_words(want_a[j], want_b[j], keys[j]);
    for (const FourKernelName &k : all_four_kernels()) {
        uint32_t x[4], y[4];
        std::copy(a, a + 4, x);
        std::copy(b, b + 4, y);
        k.encrypt(x, y, keys);
        FUZZ_CHECK(std::equal(x, x + 4, want_a) && std::equal(y, y + 4, want_b));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    for (const KernelPair &k : all_kernels())
        std::fprintf(stderr, "bulk kernel under test: %s\n", k.name);
    for (const FourKernelName &k : all_four_kernels())
        std::fprintf(stderr, "four-block kernel under test: %s\n", k.name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
    velmoran_fuzz::FuzzInput input(bytes, size);
    check_four(input);
    const Buf raw_key = input.bytes(32);
    const velmoran::Key key = velmoran::load_key(raw_key.data());
    const Buf data = input.rest();
    const std::size_t blocks = data.size() / 8;
    const Buf in(data.begin(), data.begin() + static_cast<long>(8 * blocks));

    Buf enc_ref(in.size()), dec_ref(in.size());
    for (std::size_t at = 0; at < in.size(); at += 8) {
        velmoran::encrypt_block(in.data() + at, enc_ref.data() + at, key);
        velmoran::decrypt_block(in.data() + at, dec_ref.data() + at, key);
    }
    for (const KernelPair &k : all_kernels()) {
        Buf enc(in.size()), dec(in.size());
        k.encrypt(in.data(), enc.data(), blocks, key);
        k.decrypt(in.data(), dec.data(), blocks, key);
        FUZZ_CHECK(enc == enc_ref);
        FUZZ_CHECK(dec == dec_ref);
        Buf same = enc;
        k.decrypt(same.data(), same.data(), blocks, key);
        FUZZ_CHECK(same == in);
        k.encrypt(same.data(), same.data(), blocks, key);
        FUZZ_CHECK(same == enc_ref);
    }
    return 0;
}
