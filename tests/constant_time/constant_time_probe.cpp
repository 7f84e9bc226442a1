// Runs the library under valgrind memcheck with keys and data marked
// undefined. Memcheck then reports every conditional jump and every memory
// address that depends on them: code free of such reports has no branch
// and no table lookup indexed by a secret, the two ways a cipher leaks
// through timing and the cache.
//
//   constant_time_probe kernels      every constant-time kernel of the
//                                    registry (bulk, hash step,
//                                    multi-buffer) that runs here, called
//                                    directly: no report
//   constant_time_probe whole_calls  the public calls that must be
//                                    constant-time (whole_calls.hpp) on
//                                    each CPU the registry chooses for,
//                                    from the widest to the portable one:
//                                    no report
//   constant_time_probe controls     the kernels and calls that use
//                                    tables: memcheck must report each,
//                                    or the probe could not see a leak
//
// Each line says what ran and how many reports it drew. A kernel, or a
// CPU, that valgrind cannot run says "skipped:" and why: valgrind 3.19
// decodes no AVX-512 and hides it from its guest's CPUID, so the AVX-512
// kernels are skipped on every machine. whole_calls runs the registry as
// on a CPU with just the features each choice needs, through the internal
// library's limit_cpu_features. Every result is checked against the same
// computation on clear values, so the probe runs the real computation and
// not a shortcut. Exit 0 when every line is as it must be.
#include <valgrind/memcheck.h>

#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/packed_rounds.hpp"
#include "kernels/kernels.hpp"
#include "kernels/magma_kernels.hpp"
#include "kernels/multi_hash.hpp"
#include "kernels/registry.hpp"
#include "standard/contexts.hpp"
#include "standard/hash94_multi.hpp"
#include "velmoran.h"
#include "whole_calls.hpp"

namespace {

namespace vi = velmoran::internal;
using velmoran_probe::Buf;
using velmoran_probe::public_result;
using velmoran_probe::random_bytes;
using velmoran_probe::secret;

unsigned reports() { return VALGRIND_COUNT_ERRORS; }

// Why valgrind cannot run a kernel that needs `needs`, or "" if it can.
std::string cannot_run(unsigned needs) {
    const unsigned missing = needs & ~vi::cpu_features();
    if (missing == 0)
        return "";
    if (missing & vi::kCpuAvx512)
        return "no AVX-512 on the CPU valgrind presents (valgrind 3.19 "
               "decodes no AVX-512 and hides it from CPUID)";
    const struct {
        unsigned bit;
        const char *name;
    } features[] = {{vi::kCpuAvx2, "AVX2"},
                    {vi::kCpuBmi1, "BMI1"},
                    {vi::kCpuPclmul, "PCLMULQDQ"},
                    {vi::kCpuVpclmul, "VPCLMULQDQ"},
                    {vi::kCpuSsse3, "SSSE3"}};
    std::string why = "this CPU has no";
    for (const auto &f : features)
        if (missing & f.bit)
            why += std::string(" ") + f.name;
    return why;
}

// One line of the report; ok says whether the count is as it must be.
bool line(const char *what, long count, bool must_see) {
    const bool ok = count >= 0 && (must_see ? count > 0 : count == 0);
    if (count < 0)
        std::printf("  %s: WRONG RESULT\n", what);
    else
        std::printf("  %s: %ld reports%s\n", what, count,
                    ok         ? ""
                    : must_see ? " (must see the lookups)"
                               : " (LEAK)");
    return ok;
}

// Block counts: a serial tail, padded last groups of each kernel, whole
// passes of 16, 32, 64 and 128, whole passes with a tail.
constexpr std::size_t kCounts[] = {1, 5, 11, 12, 16, 17, 33, 64, 100, 128, 200};

// A bulk kernel on secret keys and data under the built-in set and
// CryptoPro-A (where it takes that set): the reports it drew, or -1 on a
// wrong result.
long probe_bulk(const vi::BulkKernel &k) {
    std::mt19937 gen(28147);
    long count = 0;
    for (const vi::Sbox *s : {&vi::kSboxSets[0], &vi::kSboxSets[3]}) {
        if (!k.takes(*s))
            continue;
        for (std::size_t n : kCounts) {
            Buf raw_key = random_bytes(gen, 32),
                data = random_bytes(gen, 8 * n), expected(8 * n), enc(8 * n),
                dec(8 * n);
            const vi::Key clear_key = vi::load_key(raw_key.data());
            for (std::size_t at = 0; at < data.size(); at += 8)
                vi::crypt_block(*s, data.data() + at, expected.data() + at,
                                clear_key, false);
            secret(raw_key.data(), raw_key.size());
            secret(data.data(), data.size());
            const unsigned before = reports();
            const vi::Key key = vi::load_key(raw_key.data());
            k.fn.encrypt(*s, data.data(), enc.data(), n, key);
            k.fn.decrypt(*s, enc.data(), dec.data(), n, key);
            count += reports() - before;
            public_result(enc.data(), enc.size());
            public_result(dec.data(), dec.size());
            public_result(data.data(), data.size());
            if (enc != expected || dec != data)
                return -1;
        }
    }
    return count;
}

// A hash step kernel over three blocks from a secret chaining value, under
// every set.
long probe_hash(const vi::HashKernel &k) {
    std::mt19937 gen(3411);
    long count = 0;
    for (const vi::Sbox &set : vi::kSboxSets) {
        Buf blocks = random_bytes(gen, 32 * 3);
        uint32_t h[8], want[8];
        for (int i = 0; i < 8; ++i)
            h[i] = want[i] = static_cast<uint32_t>(gen());
        vi::portable::hash_blocks(set, want, blocks.data(), 3);
        secret(h, 8);
        secret(blocks.data(), blocks.size());
        const unsigned before = reports();
        k.fn(set, h, blocks.data(), 3);
        count += reports() - before;
        public_result(h, 8);
        if (std::memcmp(h, want, sizeof h) != 0)
            return -1;
    }
    return count;
}

// A multi-buffer kernel on 16 secret messages from secret chaining values,
// then the update of 16 hash94 contexts on it, each context starting with
// a different number of pending bytes.
long probe_multi(const vi::MultiHashKernel &k) {
    constexpr std::size_t n = vi::kMultiMessages, blocks = 3;
    std::mt19937 gen(1611);
    Buf data = random_bytes(gen, 32 * blocks * n);
    uint32_t h[n][8], want[n][8];
    const unsigned char *ptr[n];
    for (std::size_t i = 0; i < n; ++i) {
        for (int w = 0; w < 8; ++w)
            h[i][w] = want[i][w] = static_cast<uint32_t>(gen());
        ptr[i] = data.data() + 32 * blocks * i;
        vi::portable::hash_blocks(vi::builtin_sbox(), want[i], ptr[i], blocks);
    }
    secret(&h[0][0], 8 * n);
    secret(data.data(), data.size());
    unsigned before = reports();
    k.fn(vi::builtin_sbox(), h, ptr, n, blocks);
    long count = reports() - before;
    public_result(&h[0][0], 8 * n);
    public_result(data.data(), data.size());
    if (std::memcmp(h, want, sizeof h) != 0)
        return -1;

    velmoran_hash94 ctx[n], clear[n];
    velmoran_hash94 *live[n];
    const void *from[n];
    for (std::size_t i = 0; i < n; ++i) {
        velmoran_hash94_init(&ctx[i], nullptr);
        velmoran_hash94_update(&ctx[i], data.data(), i);
        clear[i] = ctx[i];
        velmoran_hash94_update(&clear[i], ptr[i], 80);
        live[i] = &ctx[i];
        from[i] = ptr[i];
    }
    // The checksum, the chain and the pending bytes of each context's state:
    // the counts only follow the lengths, which are public.
    const auto fields = [](velmoran_hash94 &c,
                           void (*mark)(unsigned char *, std::size_t)) {
        auto *bytes = reinterpret_cast<unsigned char *>(&c);
        mark(bytes + offsetof(vi::Hash94State, chain), 32);
        mark(bytes + offsetof(vi::Hash94State, checksum), 32);
        mark(bytes + offsetof(vi::Hash94State, pending), 32);
    };
    for (std::size_t i = 0; i < n; ++i)
        fields(ctx[i], secret<unsigned char>);
    secret(data.data(), data.size());
    before = reports();
    const int updated = vi::hash94_multi_update(live, from, n, 80, &k);
    count += reports() - before;
    public_result(data.data(), data.size());
    for (std::size_t i = 0; i < n; ++i) {
        fields(ctx[i], public_result<unsigned char>);
        unsigned char got[32], expected[32];
        velmoran_hash94_final(&ctx[i], got);
        velmoran_hash94_final(&clear[i], expected);
        if (updated != 0 || std::memcmp(got, expected, 32) != 0)
            return -1;
    }
    return count;
}

// A GF(2^64) kernel on secret blocks, against the portable one on the
// clear values.
long probe_gf64(const vi::Gf64Kernel &k) {
    std::mt19937 gen(9058);
    Buf h = random_bytes(gen, 8 * 37), x = random_bytes(gen, 8 * 37);
    const uint64_t want = vi::portable::gf64_dot(h.data(), x.data(), 37);
    secret(h.data(), h.size());
    secret(x.data(), x.size());
    const unsigned before = reports();
    uint64_t got = k.fn(h.data(), x.data(), 37);
    const long count = reports() - before;
    public_result(&got, 1);
    return got == want ? count : -1;
}

// A byte reversal kernel on secret blocks, with a secret mask.
long probe_reverse(const vi::ReverseKernel &k) {
    std::mt19937 gen(8891);
    Buf in = random_bytes(gen, 8 * 13), mask = random_bytes(gen, 8 * 13),
        want(in.size()), got(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        want[i] = in[i - i % 8 + 7 - i % 8] ^ mask[i];
    secret(in.data(), in.size());
    secret(mask.data(), mask.size());
    const unsigned before = reports();
    k.fn(in.data(), mask.data(), got.data(), 13);
    const long count = reports() - before;
    public_result(got.data(), got.size());
    return got == want ? count : -1;
}

// Every kernel of a list, probed by `probe`: the constant-time ones must
// draw no report, the others (when must_see) must draw some.
template <typename K, typename Probe>
bool probe_list(const char *kind, std::span<const K> list, Probe probe,
                bool must_see) {
    bool ok = true;
    for (const K &k : list) {
        if (k.constant_time == must_see)
            continue;
        const std::string name = std::string(kind) + " " + k.name;
        if (const std::string why = cannot_run(k.needs); !why.empty()) {
            std::printf("  skipped: %s: %s\n", name.c_str(), why.c_str());
            continue;
        }
        ok = line(name.c_str(), probe(k), must_see) && ok;
    }
    return ok;
}

bool probe_kernels() {
    std::printf("constant-time kernels, called directly:\n");
    const bool bulk = probe_list("bulk", vi::bulk_kernels(), probe_bulk, false);
    const bool hash =
        probe_list("hash step", vi::hash_kernels(), probe_hash, false);
    const bool multi = probe_list("multi-buffer", vi::multi_hash_kernels(),
                                  probe_multi, false);
    const bool gf64 =
        probe_list("GF(2^64)", vi::gf64_kernels(), probe_gf64, false);
    const bool reverse = probe_list("byte reversal", vi::reverse_kernels(),
                                    probe_reverse, false);
    return bulk && hash && multi && gf64 && reverse;
}

bool run_calls(const std::vector<velmoran_probe::WholeCall> &calls,
               bool must_see) {
    std::mt19937 gen(4357);
    bool ok = true;
    for (const velmoran_probe::WholeCall &c : calls) {
        const std::string what =
            std::string(c.name) + " (" + std::to_string(c.bytes) + " bytes)";
        ok = line(what.c_str(), velmoran_probe::reports_of(c, gen), must_see) &&
             ok;
    }
    return ok;
}

// The whole calls once for each CPU the registry chooses differently for:
// the features each constant-time bulk kernel needs, widest first. Every
// CPU with AVX2 has PCLMULQDQ and SSSE3 as well, so MGM's calls there run
// on the carry-less GF(2^64) kernel.
bool probe_whole_calls() {
    std::vector<unsigned> masks;
    for (const vi::BulkKernel &k : vi::bulk_kernels())
        if (k.constant_time && (masks.empty() || masks.back() != k.needs))
            masks.push_back(k.needs);
    for (unsigned &mask : masks)
        if (mask != 0)
            mask |= vi::kCpuPclmul | vi::kCpuSsse3;
    bool ok = true;
    const vi::Sbox &cryptopro_a = vi::kSboxSets[3];
    for (unsigned mask : masks) {
        if (const std::string why = cannot_run(mask); !why.empty()) {
            std::printf("skipped: the whole calls on the kernels that need "
                        "%s: %s\n",
                        mask & vi::kCpuAvx512 ? "AVX-512" : "AVX2",
                        why.c_str());
            continue;
        }
        vi::limit_cpu_features(mask);
        std::printf("whole calls on bulk kernel %s (%s for CryptoPro-A), hash "
                    "step %s, GF(2^64) %s:\n",
                    vi::bulk_kernel(vi::builtin_sbox()).name,
                    vi::bulk_kernel(cryptopro_a).name,
                    vi::hash_kernel(vi::builtin_sbox()).name,
                    vi::gf64_kernel().name);
        ok = run_calls(velmoran_probe::constant_time_calls(), false) && ok;
        ok = run_calls(velmoran_probe::magma_calls(), false) && ok;
        vi::limit_cpu_features(~0u);
    }
    return ok;
}

bool probe_controls() {
    std::printf("kernels that use tables, called directly:\n");
    const bool bulk = probe_list("bulk", vi::bulk_kernels(), probe_bulk, true);
    const bool hash = probe_list("public-data hash step",
                                 vi::public_hash_kernels(), probe_hash, true);
    std::printf("calls that use tables:\n");
    const bool calls = run_calls(velmoran_probe::table_calls(), true);
    return bulk && hash && calls;
}

} // namespace

int main(int argc, char **argv) {
    if (!RUNNING_ON_VALGRIND) {
        std::fprintf(stderr, "run under valgrind --tool=memcheck\n");
        return 2;
    }
    const std::string which = argc > 1 ? argv[1] : "";
    bool ok = false;
    if (which == "kernels")
        ok = probe_kernels();
    else if (which == "whole_calls")
        ok = probe_whole_calls();
    else if (which == "controls")
        ok = probe_controls();
    else {
        std::fprintf(stderr, "usage: %s kernels|whole_calls|controls\n",
                     argv[0]);
        return 2;
    }
    std::printf("%s\n", ok ? "as expected" : "NOT AS EXPECTED");
    return ok ? 0 : 1;
}
