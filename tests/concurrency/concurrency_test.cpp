// Many threads run every operation of the library at the same time, each on
// its own registers, offsets, hash contexts and output buffers, and must get
// byte for byte what a single thread gets. The library's only shared data
// are its substitution tables, built when it is loaded; nothing a call
// writes may be shared, so any race shows up here (and under
// ThreadSanitizer in `make check-tsan`).
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;

struct Inputs {
    Buf key, iv, data;
    // Where the stream and hash calls split the data, ascending.
    std::vector<std::size_t> splits;
};

// Everything each operation writes: outputs and the state left behind.
struct Outputs {
    Buf block_enc, block_dec;
    Buf cbc_enc, cbc_iv_after_enc, cbc_dec, cbc_iv_after_dec;
    Buf cfb_enc, cfb_reg, cfb_dec;
    int32_t cfb_offset = -1;
    Buf ofb_enc, ofb_reg, ofb_dec;
    int32_t ofb_offset = -1;
    Buf mac;
    Buf hash_context, digest;

    bool operator==(const Outputs &) const = default;
};

Inputs make_inputs(uint32_t seed, std::size_t length) {
    std::mt19937 gen(seed);
    auto bytes = [&gen](std::size_t n) {
        Buf v(n);
        for (auto &b : v)
            b = static_cast<unsigned char>(gen());
        return v;
    };
    Inputs in{bytes(32), bytes(8), bytes(length), {}};
    for (std::size_t at = 0; at < length;) {
        at += 1 + gen() % 700;
        in.splits.push_back(std::min(at, length));
    }
    return in;
}

// Runs the chunks [previous split, split) of the data through `call`.
template <typename Call> void in_chunks(const Inputs &in, Call call) {
    std::size_t from = 0;
    for (std::size_t to : in.splits) {
        call(from, static_cast<uint32_t>(to - from));
        from = to;
    }
}

Outputs run_every_operation(const Inputs &in) {
    Outputs out;
    const auto len = static_cast<int32_t>(in.data.size());
    const std::size_t padded = (in.data.size() + 7) / 8 * 8;
    const unsigned char *key = in.key.data();

    Buf block(8, 0);
    std::copy_n(in.data.begin(), std::min<std::size_t>(8, in.data.size()),
                block.begin());
    out.block_enc.resize(8);
    out.block_dec.resize(8);
    GOST_blockencrypt(block.data(), out.block_enc.data(), key);
    GOST_blockdecrypt(block.data(), out.block_dec.data(), key);

    out.cbc_enc.resize(padded);
    out.cbc_iv_after_enc = in.iv;
    GOST_cbcencrypt(in.data.data(), out.cbc_enc.data(), len,
                    out.cbc_iv_after_enc.data(), key);
    // Decryption in place, output over input.
    out.cbc_dec = out.cbc_enc;
    out.cbc_iv_after_dec = in.iv;
    GOST_cbcdecrypt(out.cbc_dec.data(), out.cbc_dec.data(),
                    static_cast<int32_t>(padded), out.cbc_iv_after_dec.data(),
                    key);

    out.cfb_enc.resize(in.data.size());
    out.cfb_reg = in.iv;
    out.cfb_offset = 0;
    in_chunks(in, [&](std::size_t at, uint32_t n) {
        GOST_cfbencrypt(in.data.data() + at, out.cfb_enc.data() + at, n,
                        out.cfb_reg.data(), &out.cfb_offset, key);
    });
    out.cfb_dec.resize(in.data.size());
    Buf reg = in.iv;
    int32_t offset = 0;
    in_chunks(in, [&](std::size_t at, uint32_t n) {
        GOST_cfbdecrypt(out.cfb_enc.data() + at, out.cfb_dec.data() + at, n,
                        reg.data(), &offset, key);
    });

    out.ofb_enc.resize(in.data.size());
    out.ofb_reg = in.iv;
    out.ofb_offset = 0;
    in_chunks(in, [&](std::size_t at, uint32_t n) {
        GOST_ofbencrypt(in.data.data() + at, out.ofb_enc.data() + at, n,
                        out.ofb_reg.data(), &out.ofb_offset, key);
    });
    out.ofb_dec.resize(in.data.size());
    reg = in.iv;
    offset = 0;
    in_chunks(in, [&](std::size_t at, uint32_t n) {
        GOST_ofbdecrypt(out.ofb_enc.data() + at, out.ofb_dec.data() + at, n,
                        reg.data(), &offset, key);
    });

    out.mac.resize(8);
    GOST_mac(in.data.data(), len, out.mac.data(), key);

    GOST_hashcontext ctx{};
    in_chunks(in, [&](std::size_t at, uint32_t n) {
        GOST_hashupdate(in.data.data() + at, static_cast<int32_t>(n), &ctx);
    });
    out.digest.resize(32);
    GOST_hashfinal(out.digest.data(), &ctx);
    const auto *raw = reinterpret_cast<const unsigned char *>(&ctx);
    out.hash_context.assign(raw, raw + sizeof ctx);
    return out;
}

unsigned thread_count() {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    return std::clamp(2 * cores, 8u, 32u);
}

// Each thread runs its inputs `rounds` times, all threads starting each
// round together, and counts the rounds whose outputs differ from what one
// thread got before any other thread ran.
std::vector<int> run_concurrently(const std::vector<const Inputs *> &inputs,
                                  const std::vector<Outputs> &expected,
                                  int rounds) {
    std::vector<int> mismatches(inputs.size(), 0);
    std::barrier start(static_cast<std::ptrdiff_t>(inputs.size()));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < inputs.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                start.arrive_and_wait();
                if (!(run_every_operation(*inputs[t]) == expected[t]))
                    ++mismatches[t];
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    return mismatches;
}

// Lengths from a single byte to a few kilobytes, so that every path runs:
// partial blocks, one block, and long runs of whole blocks.
std::size_t length_for(unsigned t) {
    static const std::size_t lengths[] = {1,  7,   8,   9,    31,   32,  33,
                                          64, 100, 255, 1024, 4096, 4099};
    return lengths[t % std::size(lengths)] + 8 * (t / std::size(lengths));
}

TEST(Concurrency, ThreadsWithTheirOwnInputsGetWhatOneThreadGets) {
    const unsigned n = thread_count();
    std::vector<Inputs> owned;
    for (unsigned t = 0; t < n; ++t)
        owned.push_back(make_inputs(1000 + t, length_for(t)));
    std::vector<const Inputs *> inputs;
    std::vector<Outputs> expected;
    for (const Inputs &in : owned) {
        inputs.push_back(&in);
        expected.push_back(run_every_operation(in));
    }
    // The outputs are not trivially equal: distinct keys give distinct codes.
    ASSERT_NE(expected[0].mac, expected[1].mac);

    const std::vector<int> mismatches = run_concurrently(inputs, expected, 12);
    for (unsigned t = 0; t < n; ++t)
        EXPECT_EQ(mismatches[t], 0)
            << "thread " << t << ", " << owned[t].data.size() << " bytes";
}

// Key and data may be shared read-only; only what a call writes is private.
TEST(Concurrency, ThreadsSharingKeyAndDataGetWhatOneThreadGets) {
    const Inputs shared = make_inputs(77, 4100);
    const Outputs alone = run_every_operation(shared);
    // Each round trip restores the data, so the reference itself is sound.
    Buf padded = shared.data;
    padded.resize(alone.cbc_dec.size(), 0);
    ASSERT_EQ(alone.cbc_dec, padded);
    ASSERT_EQ(alone.cfb_dec, shared.data);
    ASSERT_EQ(alone.ofb_dec, shared.data);

    const unsigned n = thread_count();
    const std::vector<const Inputs *> inputs(n, &shared);
    const std::vector<Outputs> expected(n, alone);
    const std::vector<int> mismatches = run_concurrently(inputs, expected, 12);
    for (unsigned t = 0; t < n; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

} // namespace
