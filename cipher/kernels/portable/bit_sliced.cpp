// 64 blocks at once, bit-sliced: after a bit transpose, slice i of a word
// holds bit i of that word of every block, one block per bit of a 64-bit
// integer, so each logic operation works on all 64 blocks. The key addition
// is a ripple-carry adder on slices, and the rotation by 11 is only a choice
// of which slice each result bit goes into. Each 4-bit S-box is a small
// circuit: for the built-in set one built at compile time from its rows,
// for any set one of fixed shape that picks its terms from the 16 functions
// of two input bits by the set's indices, which are public data.
//
// One round serves all 64 blocks with a few hundred logic operations,
// where the byte tables take some twenty instructions per block. It indexes
// no memory by key or data and has no branch on them.
#include "core/bytes.hpp"
#include "core/round_schedule.hpp"
#include "kernels/kernels.hpp"
#include "sbox/builtin_rows.hpp"

namespace velmoran::internal::portable {

namespace {

using Slice = uint64_t;

constexpr std::size_t kGroupBlocks = 64;

// The built-in set's rows, only read in constant expressions: no table of
// it is kept.
constexpr unsigned char kRows[8][16] = VELMORAN_SBOX_ROWS;

// In place: bit j of m[i] becomes bit i of the old m[j]. Six rounds of
// swapping the off-diagonal blocks of each 2^k x 2^k tile.
void transpose(Slice (&m)[64]) {
    Slice mask = 0x00000000ffffffffu;
    for (int j = 32; j != 0; j >>= 1, mask ^= mask << j)
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const Slice t = ((m[k] >> j) ^ m[k | j]) & mask;
            m[k | j] ^= t;
            m[k] ^= t << j;
        }
}

// Output bit O of S-box row Row for the case (in2, in3) = (h & 1, h >> 1),
// as a truth table over (in0, in1): bit l is the output at in0 = l & 1,
// in1 = l >> 1.
constexpr int pattern(int row, int o, int h) {
    int p = 0;
    for (int l = 0; l < 4; ++l)
        p |= ((kRows[row][4 * h + l] >> o) & 1) << l;
    return p;
}

// The functions of (in0, in1) that every truth table is, up to a constant
// complement, one of; none needs a NOT.
struct Basis {
    Slice x0, x1, sum, both, either, only0, only1;
};

inline Basis basis(Slice x0, Slice x1) {
    const Slice both = x0 & x1;
    return {x0, x1, x0 ^ x1, both, x0 | x1, x0 ^ both, x1 ^ both};
}

// Truth table P as a basis function G and a complement C: P = G ^ (C ? ~0 : 0).
template <int P> inline Slice basis_part(const Basis &b) {
    constexpr int q = (P & 1) ? (~P & 0xf) : P; // the form with bit 0 clear
    if constexpr (q == 0x0)
        return 0;
    else if constexpr (q == 0xa)
        return b.x0;
    else if constexpr (q == 0xc)
        return b.x1;
    else if constexpr (q == 0x6)
        return b.sum;
    else if constexpr (q == 0x8)
        return b.both;
    else if constexpr (q == 0xe)
        return b.either;
    else if constexpr (q == 0x2)
        return b.only0;
    else
        return b.only1; // q == 0x4
}
constexpr bool complemented(int p) { return p & 1; }

// v & x where v = G ^ C for truth table P: (x & G) ^ (C ? x : 0).
template <int P> inline Slice and_with(const Basis &b, Slice x) {
    Slice r = x & basis_part<P>(b);
    if constexpr (complemented(P))
        r ^= x;
    return r;
}

// One output bit of row Row, by Shannon expansion over in2 and in3 with
// XOR: f = A ^ in3 & (A ^ B), A = g0 ^ in2 & (g0 ^ g1), and A ^ B likewise
// from g0 ^ g2 and g0 ^ g1 ^ g2 ^ g3, each g a truth table over (in0,
// in1). Constant complements are gathered into the returned flag.
template <int Row, int O>
inline Slice sbox_bit(const Basis &b, Slice x2, Slice x3, bool &complement) {
    constexpr int g0 = pattern(Row, O, 0), g1 = pattern(Row, O, 1),
                  g2 = pattern(Row, O, 2), g3 = pattern(Row, O, 3);
    const Slice diff =
        basis_part<g0 ^ g2>(b) ^ and_with<g0 ^ g1 ^ g2 ^ g3>(b, x2);
    Slice out = basis_part<g0>(b) ^ and_with<g0 ^ g1>(b, x2) ^ (x3 & diff);
    if constexpr (complemented(g0 ^ g2))
        out ^= x3;
    complement = complemented(g0);
    return out;
}

// Nibble M of s (slices 4M..4M+3) through S(M+1) of the built-in set,
// stored row row_of_nibble(M); result bit i goes, rotated by 11, into y[(i +
// 11) % 32].
template <int M> inline void substitute(const Slice (&s)[32], Slice *y) {
    constexpr int row = row_of_nibble(M);
    const Basis b = basis(s[4 * M], s[4 * M + 1]);
    const Slice x2 = s[4 * M + 2], x3 = s[4 * M + 3];
    bool complement = false;
#pragma GCC unroll 4
    for (int o = 0; o < 4; ++o) {
        Slice &dst = y[(4 * M + o + 11) & 31];
        Slice out = 0;
        switch (o) {
        case 0: out = sbox_bit<row, 0>(b, x2, x3, complement); break;
        case 1: out = sbox_bit<row, 1>(b, x2, x3, complement); break;
        case 2: out = sbox_bit<row, 2>(b, x2, x3, complement); break;
        default: out = sbox_bit<row, 3>(b, x2, x3, complement); break;
        }
        dst ^= complement ? ~out : out;
    }
}

// The 16 functions of (in0, in1), indexed by truth table: bit l of the
// index is the value at in0 = l & 1, in1 = l >> 1.
inline void functions(Slice x0, Slice x1, Slice (&f)[16]) {
    const Slice both = x0 & x1, sum = x0 ^ x1, either = x0 | x1;
    const Slice only0 = x0 ^ both, only1 = x1 ^ both;
    f[0x0] = 0;
    f[0xf] = ~Slice(0);
    f[0x2] = only0;
    f[0xd] = ~only0;
    f[0x4] = only1;
    f[0xb] = ~only1;
    f[0x6] = sum;
    f[0x9] = ~sum;
    f[0x8] = both;
    f[0x7] = ~both;
    f[0xa] = x0;
    f[0x5] = ~x0;
    f[0xc] = x1;
    f[0x3] = ~x1;
    f[0xe] = either;
    f[0x1] = ~either;
}

// Nibble m of s (slices 4m..4m+3) through S(m+1), stored row 7-m, whose
// circuit is c, into z[4m..4m+3]. The indices come from the set, never
// from the data.
inline void substitute(int m, const unsigned char (&c)[4][4],
                       const Slice (&s)[32], Slice (&z)[32]) {
    Slice f[16];
    functions(s[4 * m], s[4 * m + 1], f);
    const Slice x2 = s[4 * m + 2], x3 = s[4 * m + 3], x23 = x2 & x3;
#pragma GCC unroll 4
    for (int o = 0; o < 4; ++o) {
        const unsigned char *g = c[o];
        z[4 * m + o] =
            (f[g[0]] ^ (x2 & f[g[1]])) ^ ((x3 & f[g[2]]) ^ (x23 & f[g[3]]));
    }
}

// The substitution and rotation of a round, y ^= f(s) once the key is
// added: for the built-in set by circuits built at compile time from its
// rows, for any set by the circuit that takes the set's indices. The
// registry holds one kernel for each.
// serial_below: a last group of fewer blocks costs less on the serial
// kernel than one padded pass of this layer.
struct BuiltinLayer {
    static constexpr std::size_t serial_below = 12;
    const Sbox &set() const { return builtin_sbox(); }
    void operator()(const Slice (&s)[32], Slice *y) const {
        substitute<0>(s, y);
        substitute<1>(s, y);
        substitute<2>(s, y);
        substitute<3>(s, y);
        substitute<4>(s, y);
        substitute<5>(s, y);
        substitute<6>(s, y);
        substitute<7>(s, y);
    }
};

struct SetLayer {
    static constexpr std::size_t serial_below = 17;
    const Sbox &sb;
    const Sbox &set() const { return sb; }
    void operator()(const Slice (&s)[32], Slice *y) const {
        Slice z[32];
        // Rolled: unrolled, the eight S-boxes' set indices crowd out the
        // registers.
#pragma GCC unroll 1
        for (int m = 0; m < 8; ++m)
            substitute(m, sb.circuit[row_of_nibble(m)], s, z);
#pragma GCC unroll 32
        for (int i = 0; i < 32; ++i)
            y[(i + 11) & 31] ^= z[i];
    }
};

// One round on slices, y ^= f(x + k); k holds the key word's bits as
// all-zero or all-one slices.
template <typename Layer>
[[gnu::always_inline]] inline void round(const Layer &layer, const Slice *x,
                                         Slice *y, const Slice *k) {
    Slice s[32];
    Slice carry = 0;
#pragma GCC unroll 32
    for (int i = 0; i < 32; ++i) {
        const Slice t = x[i] ^ k[i];
        s[i] = t ^ carry;
        carry = (x[i] & k[i]) | (t & carry);
    }
    layer(s, y);
}

template <typename Layer>
void crypt(const Layer &layer, const unsigned char *in, unsigned char *out,
           const Key &key, bool decrypt) {
    // Row j is block j as the 64-bit integer a | b << 32; transposed, m[i]
    // is slice i of a and m[32 + i] slice i of b.
    Slice m[64];
    for (int j = 0; j < 64; ++j)
        m[j] = Slice(load32(in + 8 * j)) | Slice(load32(in + 8 * j + 4)) << 32;
    transpose(m);

    Slice k[8][32];
    for (int w = 0; w < 8; ++w)
        for (int i = 0; i < 32; ++i)
            k[w][i] = Slice(0) - ((key.k[w] >> i) & 1);

    Slice *a = m, *b = m + 32;
    const RoundOrder &order = decrypt ? kDecryptOrder : kEncryptOrder;
    for (int r = 0; r < kRounds; r += 2) {
        round(layer, a, b, k[order.key[r]]);
        round(layer, b, a, k[order.key[r + 1]]);
    }

    // The output block is (b, a): b's slices go into the low word.
    Slice r[64];
    for (int i = 0; i < 32; ++i) {
        r[i] = b[i];
        r[32 + i] = a[i];
    }
    transpose(r);
    for (int j = 0; j < 64; ++j) {
        store32(out + 8 * j, static_cast<uint32_t>(r[j]));
        store32(out + 8 * j + 4, static_cast<uint32_t>(r[j] >> 32));
    }
    wipe(k, sizeof k);
}

// Groups of 64 blocks; a last group of at least Layer::serial_below blocks
// runs on a zero-padded copy, which is wiped after, and a shorter one block
// by block on the serial kernel. n is public, and so is the choice.
template <typename Layer>
void crypt_blocks(const Layer &layer, const unsigned char *in,
                  unsigned char *out, std::size_t n, const Key &key,
                  bool decrypt) {
    for (; n >= kGroupBlocks;
         n -= kGroupBlocks, in += 8 * kGroupBlocks, out += 8 * kGroupBlocks)
        crypt(layer, in, out, key, decrypt);
    if (n == 0)
        return;
    if (n < Layer::serial_below) {
        (decrypt ? decrypt_serial : encrypt_serial)(layer.set(), in, out, n,
                                                    key);
        return;
    }
    unsigned char buf[8 * kGroupBlocks] = {};
    copy_bytes(buf, in, 8 * n);
    crypt(layer, buf, buf, key, decrypt);
    copy_bytes(out, buf, 8 * n);
    wipe(buf, sizeof buf);
}

} // namespace

void encrypt_sliced_builtin(const Sbox &, const unsigned char *in,
                            unsigned char *out, std::size_t n, const Key &key) {
    crypt_blocks(BuiltinLayer{}, in, out, n, key, false);
}

void decrypt_sliced_builtin(const Sbox &, const unsigned char *in,
                            unsigned char *out, std::size_t n, const Key &key) {
    crypt_blocks(BuiltinLayer{}, in, out, n, key, true);
}

void encrypt_sliced(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
    crypt_blocks(SetLayer{s}, in, out, n, key, false);
}

void decrypt_sliced(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
    crypt_blocks(SetLayer{s}, in, out, n, key, true);
}

} // namespace velmoran::internal::portable
