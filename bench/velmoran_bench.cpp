// velmoran-bench: throughput of each operation beside libgcrypt's and
// nettle's, measured in alternating runs within one process.
//
// Every row times one unit of work (1 MiB, or 64 bytes for the per-call
// rows) repeated until a sample lasts at least --min-ms. Samples of ours
// and each peer alternate (the order flips every round); a row reports the
// median MB/s (10^6 bytes per second) of each and the median of the
// per-round ratios. Before timing, rows whose operation is the same in the
// peer compare outputs byte for byte.
//
// Peers: libgcrypt's GOST28147 with the key set once per handle (single
// blocks as one gcry_cipher_encrypt call per 8 bytes, the modes as one call
// per MiB, OFB and the counter mode against its CTR mode, which has no GOST
// OFB or counter mode), GOST28147_MESH for CFB with key meshing, its
// GOST28147_IMIT MAC and GOSTR3411_94 hash; nettle's gosthash94. The
// standard interface's rows run CryptoPro-A, as do their peers.
// The CryptoPro-set hash rows run velmoran_hash94 against libgcrypt's
// GOSTR3411_CP and nettle's gosthash94cp, and velmoran_hmac94 against their
// HMACs, each side keyed once with the HMAC's state kept for every message.
//
// A second table runs Magma: each row beside the OpenSSL GOST engine's
// magma-ctr through EVP in this process (or libgcrypt's CMAC over GOST
// 28147-89), and beside a reference row of this library in the same
// rounds (the standard CNT, Magma CTR or IMIT), whose ratio the targets
// bound as well.
//
//   velmoran-bench [--rounds N] [--min-ms M] [--quick]
#include <velmoran.h>

#include "kernels/multi_hash.hpp"
#include "kernels/registry.hpp"
#include "modes/magma.hpp"
#include "standard/hash94_multi.hpp"

#ifdef HAVE_GCRYPT
#include <gcrypt.h>
#endif
#ifdef HAVE_GOST_ENGINE
// The engine interface is deprecated in OpenSSL 3 but is how the GOST
// engine's ciphers are reached.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/engine.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#endif
#ifdef HAVE_NETTLE
#include <nettle/gosthash94.h>
#include <nettle/hmac.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Buf = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1 << 20;

struct Options {
    int rounds = 11;
    double min_ms = 20;
};

// Shared inputs: one key, one IV, random data; out is scratch.
struct Data {
    Buf key, iv, in, out;
    explicit Data(std::size_t n) : key(32), iv(8), in(n), out(n) {
        std::mt19937 gen(20261222);
        for (auto *b : {&key, &iv, &in})
            for (auto &c : *b)
                c = static_cast<unsigned char>(gen());
    }
};

// One implementation of a row: runs the unit once on d; result() gives the
// bytes to compare (empty if the peer's operation differs from ours).
struct Impl {
    std::function<void()> unit;
    std::function<Buf()> result;
};

struct Row {
    std::string name;
    std::size_t bytes;
    // The kernel that serves the operation here.
    std::string kernel;
    // Minimum ratio to libgcrypt (or to the faster peer for the hash);
    // 0 for rows without a target.
    double target;
    Impl ours;
    std::optional<Impl> gcrypt, nettle;
};

// The registry's own choices, so the report names the kernels it runs.
const velmoran::internal::Sbox &builtin = velmoran::internal::builtin_sbox();
const char *bulk_kernel() {
    return velmoran::internal::bulk_kernel(builtin).name;
}
const char *hash_kernel() {
    return velmoran::internal::hash_kernel(builtin).name;
}
// The widest instruction set a choice needs: the targets depend on it.
bool needs_avx512(const velmoran::internal::BulkKernel &k) {
    return (k.needs & velmoran::internal::kCpuAvx512) != 0;
}
bool needs_avx2(const velmoran::internal::BulkKernel &k) {
    return (k.needs & velmoran::internal::kCpuAvx2) != 0;
}

// Rows whose blocks depend on the one before run the scalar rounds on the
// byte tables.
constexpr const char *kChained = "tables";
// The standard interface's chained rows run the table-free scalar rounds.
constexpr const char *kTableFree = "table-free";

// MB/s of one sample: repeat the unit until min_ms have passed.
double sample(const Impl &impl, std::size_t bytes, double min_ms) {
    std::size_t calls = 0;
    const auto start = Clock::now();
    double ms = 0;
    do {
        impl.unit();
        ++calls;
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start)
                 .count();
    } while (ms < min_ms);
    return double(bytes) * double(calls) / (ms * 1000.0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Measured {
    double ours = 0;
    std::optional<double> gcrypt, nettle, x_gcrypt, x_nettle;
};

Measured measure(const Row &row, const Options &opt) {
    std::vector<const Impl *> impls = {&row.ours};
    if (row.gcrypt)
        impls.push_back(&*row.gcrypt);
    if (row.nettle)
        impls.push_back(&*row.nettle);
    std::vector<std::vector<double>> rates(impls.size());
    for (auto *impl : impls) // warm-up
        impl->unit();
    for (int r = 0; r < opt.rounds; ++r)
        for (std::size_t i = 0; i < impls.size(); ++i) {
            // Alternate the order so that neither side always goes first.
            const std::size_t k = r % 2 ? impls.size() - 1 - i : i;
            rates[k].push_back(sample(*impls[k], row.bytes, opt.min_ms));
        }
    auto ratio = [&](std::size_t k) {
        std::vector<double> q;
        for (int r = 0; r < opt.rounds; ++r)
            q.push_back(rates[0][r] / rates[k][r]);
        return median(q);
    };
    Measured m;
    m.ours = median(rates[0]);
    std::size_t k = 1;
    if (row.gcrypt) {
        m.gcrypt = median(rates[k]);
        m.x_gcrypt = ratio(k++);
    }
    if (row.nettle) {
        m.nettle = median(rates[k]);
        m.x_nettle = ratio(k);
    }
    return m;
}

// "yes", "NO", or "-" when no peer computes the same bytes.
const char *same_output(const Row &row) {
    bool compared = false;
    const Buf ours = (row.ours.unit(), row.ours.result());
    for (const auto *peer : {&row.gcrypt, &row.nettle}) {
        if (!*peer || !(*peer)->result)
            continue;
        (*peer)->unit();
        if ((*peer)->result() != ours)
            return "NO";
        compared = true;
    }
    return compared ? "yes" : "-";
}

std::string cell(const std::optional<double> &v, const char *fmt) {
    if (!v)
        return "";
    char s[32];
    std::snprintf(s, sizeof s, fmt, *v);
    return s;
}

// ---- Our rows --------------------------------------------------------

Buf head(const Buf &b, std::size_t n) { return Buf(b.begin(), b.begin() + n); }

Impl ours_blocks(Data &d, std::size_t n, bool decrypt) {
    return {[&d, n, decrypt] {
                auto *f = decrypt ? GOST_blockdecrypt : GOST_blockencrypt;
                for (std::size_t i = 0; i < n; i += 8)
                    f(d.in.data() + i, d.out.data() + i, d.key.data());
            },
            [&d, n] { return head(d.out, n); }};
}

Impl ours_cbc(Data &d, std::size_t n, bool decrypt) {
    return {[&d, n, decrypt] {
                unsigned char reg[8];
                std::memcpy(reg, d.iv.data(), 8);
                auto *f = decrypt ? GOST_cbcdecrypt : GOST_cbcencrypt;
                f(d.in.data(), d.out.data(), int32_t(n), reg, d.key.data());
            },
            [&d, n] { return head(d.out, n); }};
}

using StreamFn = void (*)(const void *, void *, uint32_t, void *, int32_t *,
                          const void *);

Impl ours_stream(Data &d, std::size_t n, StreamFn f) {
    return {[&d, n, f] {
                unsigned char reg[8];
                std::memcpy(reg, d.iv.data(), 8);
                int32_t offset = 0;
                f(d.in.data(), d.out.data(), uint32_t(n), reg, &offset,
                  d.key.data());
            },
            [&d, n] { return head(d.out, n); }};
}

Impl ours_mac(Data &d, std::size_t n) {
    return {[&d, n] {
                GOST_mac(d.in.data(), int32_t(n), d.out.data(), d.key.data());
            },
            [&d] { return head(d.out, 8); }};
}

Impl ours_hash(Data &d, std::size_t n) {
    return {[&d, n] {
                GOST_hashcontext ctx;
                std::memset(&ctx, 0, sizeof ctx);
                GOST_hashupdate(d.in.data(), int32_t(n), &ctx);
                GOST_hashfinal(d.out.data(), &ctx);
            },
            [&d] { return head(d.out, 32); }};
}

// The public-data hash's target against nettle: 3.5x on a CPU with
// AVX-512, 3.0x on one with AVX2 only; none for the C++ twin.
double public_hash_target() {
    const unsigned needs =
        velmoran::internal::public_hash_kernel(builtin).needs;
    if ((needs & velmoran::internal::kCpuAvx512) != 0)
        return 3.5;
    return (needs & velmoran::internal::kCpuAvx2) != 0 ? 3.0 : 0;
}

// The whole hash of n bytes through the standard interface's public-data
// path, under the built-in set.
Impl ours_public_hash(Data &d, std::size_t n) {
    return {[&d, n] {
                velmoran_hash94 h;
                velmoran_hash94_init_public(&h, nullptr);
                velmoran_hash94_update(&h, d.in.data(), n);
                velmoran_hash94_final(&h, d.out.data());
            },
            [&d] { return head(d.out, 32); }};
}

// 16 messages of `each` bytes, one after another in `in`, on hash94
// contexts updated together: on `kernel`, or through the public call where
// it is null. The 16 digests go to out.
Impl ours_multi(const Buf &in, Buf &out, std::size_t each,
                const velmoran::internal::MultiHashKernel *kernel) {
    return {[&in, &out, each, kernel] {
                constexpr std::size_t n = VELMORAN_HASH94_MULTI_MAX;
                velmoran_hash94 ctx[n];
                velmoran_hash94 *ptr[n];
                const void *data[n];
                for (std::size_t i = 0; i < n; ++i) {
                    velmoran_hash94_init(&ctx[i], nullptr);
                    ptr[i] = &ctx[i];
                    data[i] = in.data() + i * each;
                }
                if (kernel != nullptr)
                    velmoran::internal::hash94_multi_update(ptr, data, n, each,
                                                            kernel);
                else
                    velmoran_hash94_multi_update(ptr, data, n, each);
                for (std::size_t i = 0; i < n; ++i)
                    velmoran_hash94_final(&ctx[i], out.data() + 32 * i);
            },
            [&out] { return head(out, 32 * VELMORAN_HASH94_MULTI_MAX); }};
}

// The standard interface under CryptoPro-A, the set most data uses.
constexpr const char *kCryptoProA = "1.2.643.2.2.31.1";

using StandardFn = int (*)(velmoran_cipher *, const void *, void *, size_t);

Impl ours_standard(Data &d, std::size_t n, StandardFn f, unsigned flags) {
    return {[&d, n, f, flags] {
                velmoran_cipher c;
                velmoran_cipher_init(&c, velmoran_sbox_find(kCryptoProA),
                                     d.key.data(), d.iv.data(), flags);
                f(&c, d.in.data(), d.out.data(), n);
            },
            [&d, n] { return head(d.out, n); }};
}

Impl ours_imit(Data &d, std::size_t n) {
    return {[&d, n] {
                velmoran_imit m;
                velmoran_imit_init(&m, velmoran_sbox_find(kCryptoProA),
                                   d.key.data(), d.iv.data(), 0);
                velmoran_imit_update(&m, d.in.data(), n);
                velmoran_imit_final(&m, d.out.data(), 8);
            },
            [&d] { return head(d.out, 8); }};
}

const velmoran_sbox *cryptopro() {
    return velmoran_sbox_find("1.2.643.2.2.30.1");
}

Impl ours_hash94(Data &d, std::size_t n) {
    return {[&d, n] {
                velmoran_hash94 h;
                velmoran_hash94_init(&h, cryptopro());
                velmoran_hash94_update(&h, d.in.data(), n);
                velmoran_hash94_final(&h, d.out.data());
            },
            [&d] { return head(d.out, 32); }};
}

// The key is the shared 32 bytes, set up once; each message starts from a
// copy of the keyed state.
Impl ours_hmac94(Data &d, std::size_t n) {
    auto keyed = std::make_shared<velmoran_hmac94>();
    velmoran_hmac94_init(keyed.get(), cryptopro(), d.key.data(), d.key.size());
    return {[&d, n, keyed] {
                velmoran_hmac94 m = *keyed;
                velmoran_hmac94_update(&m, d.in.data(), n);
                velmoran_hmac94_final(&m, d.out.data());
            },
            [&d] { return head(d.out, 32); }};
}

// ---- Magma -----------------------------------------------------------

using MagmaFn = int (*)(velmoran_magma *, const void *, void *, size_t);

// The IV is the first ivlen bytes of the shared key bytes.
Impl ours_magma(Data &d, std::size_t n, MagmaFn f, std::size_t ivlen,
                unsigned flags) {
    return {[&d, n, f, ivlen, flags] {
                velmoran_magma c;
                velmoran_magma_init(&c, d.key.data(), d.iv.data(), ivlen,
                                    flags);
                f(&c, d.in.data(), d.out.data(), n);
            },
            [&d, n] { return head(d.out, n); }};
}

// MGM encryption of n bytes without associated data, an 8-byte tag.
Impl ours_mgm(Data &d, std::size_t n) {
    return {[&d, n] {
                unsigned char nonce[8];
                std::memcpy(nonce, d.iv.data(), 8);
                nonce[0] &= 0x7f;
                velmoran_magma_mgm_encrypt(d.key.data(), nonce, nullptr, 0,
                                           d.in.data(), d.out.data(), n,
                                           d.out.data() + n, 8);
            },
            [&d, n] { return head(d.out, n); }};
}

Impl ours_magma_mac(Data &d, std::size_t n) {
    return {[&d, n] {
                velmoran_magma_mac m;
                velmoran_magma_mac_init(&m, d.key.data());
                velmoran_magma_mac_update(&m, d.in.data(), n);
                velmoran_magma_mac_final(&m, d.out.data(), 8);
            },
            [&d] { return head(d.out, 8); }};
}

// CMAC under the built-in set, libgcrypt's GCRY_MAC_CMAC_GOST28147.
Impl ours_cmac(Data &d, std::size_t n) {
    return {[&d, n] {
                velmoran_cmac m;
                velmoran_cmac_init(&m, nullptr, d.key.data());
                velmoran_cmac_update(&m, d.in.data(), n);
                velmoran_cmac_final(&m, d.out.data(), 8);
            },
            [&d] { return head(d.out, 8); }};
}

#ifdef HAVE_GOST_ENGINE
// The GOST engine, loaded once for the run; null if it is not installed.
ENGINE *gost_engine() {
    static ENGINE *e = [] {
        ENGINE_load_builtin_engines();
        ENGINE *g = ENGINE_by_id("gost");
        if (g != nullptr && !ENGINE_init(g)) {
            ENGINE_free(g);
            g = nullptr;
        }
        return g;
    }();
    return e;
}

// The engine's cipher `name` over n bytes, one EVP context kept for the
// run and started afresh (key and IV) for each unit. comparable: its
// bytes are Magma CTR's with the row's IV.
std::optional<Impl> engine_cipher(Data &d, Buf &out, std::size_t n,
                                  const char *name, bool comparable) {
    ENGINE *e = gost_engine();
    const EVP_CIPHER *c =
        e != nullptr ? ENGINE_get_cipher(e, OBJ_sn2nid(name)) : nullptr;
    if (c == nullptr)
        return std::nullopt;
    EVP_CIPHER_CTX *x = EVP_CIPHER_CTX_new();
    Impl impl{[&d, &out, n, c, e, x] {
                  int len = 0;
                  EVP_EncryptInit_ex(x, c, e, d.key.data(), d.iv.data());
                  EVP_EncryptUpdate(x, out.data(), &len, d.in.data(),
                                    static_cast<int>(n));
              },
              nullptr};
    if (comparable)
        impl.result = [&out, n] { return head(out, n); };
    return impl;
}
#endif

// ---- libgcrypt -------------------------------------------------------

#ifdef HAVE_GCRYPT
// Handles live for the whole run; the key is set once, as a caller with
// one key would.
gcry_cipher_hd_t gcrypt_cipher(int mode, const Data &d,
                               int algo = GCRY_CIPHER_GOST28147,
                               const char *oid = nullptr) {
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, algo, mode, 0) ||
        (oid &&
         gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>(oid), 0)) ||
        gcry_cipher_setkey(h, d.key.data(), d.key.size())) {
        std::fprintf(stderr, "velmoran-bench: libgcrypt cipher setup failed\n");
        std::exit(1);
    }
    return h;
}

// libgcrypt's own single-block calls: one gcry_cipher_encrypt per 8 bytes.
Impl gcrypt_blocks(Data &d, Buf &out, std::size_t n, bool decrypt) {
    gcry_cipher_hd_t h = gcrypt_cipher(GCRY_CIPHER_MODE_ECB, d);
    return {[&d, &out, h, n, decrypt] {
                auto *f = decrypt ? gcry_cipher_decrypt : gcry_cipher_encrypt;
                for (std::size_t i = 0; i < n; i += 8)
                    f(h, out.data() + i, 8, d.in.data() + i, 8);
            },
            [&out, n] { return head(out, n); }};
}

Impl gcrypt_mode(Data &d, Buf &out, std::size_t n, int mode, bool decrypt,
                 bool comparable, int algo = GCRY_CIPHER_GOST28147,
                 const char *oid = nullptr) {
    gcry_cipher_hd_t h = gcrypt_cipher(mode, d, algo, oid);
    const bool iv = mode != GCRY_CIPHER_MODE_ECB;
    Impl impl{[&d, &out, h, n, iv, decrypt] {
                  if (iv)
                      gcry_cipher_setiv(h, d.iv.data(), 8);
                  if (decrypt)
                      gcry_cipher_decrypt(h, out.data(), n, d.in.data(), n);
                  else
                      gcry_cipher_encrypt(h, out.data(), n, d.in.data(), n);
              },
              nullptr};
    if (comparable)
        impl.result = [&out, n] { return head(out, n); };
    return impl;
}

Impl gcrypt_mac(Data &d, Buf &out, std::size_t n,
                const char *oid = "1.2.643.2.2.30.0", bool iv = false) {
    gcry_mac_hd_t h = nullptr;
    if (gcry_mac_open(&h, GCRY_MAC_GOST28147_IMIT, 0, nullptr) ||
        gcry_mac_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>(oid), 0) ||
        gcry_mac_setkey(h, d.key.data(), d.key.size())) {
        std::fprintf(stderr, "velmoran-bench: libgcrypt MAC setup failed\n");
        std::exit(1);
    }
    return {[&d, &out, h, n, iv] {
                gcry_mac_ctl(h, GCRYCTL_RESET, nullptr, 0);
                if (iv)
                    gcry_mac_setiv(h, d.iv.data(), 8);
                gcry_mac_write(h, d.in.data(), n);
                std::size_t len = 8;
                gcry_mac_read(h, out.data(), &len);
            },
            // One-block messages are padded differently; longer ones agree.
            n > 8 ? std::function<Buf()>([&out] { return head(out, 8); })
                  : std::function<Buf()>()};
}

Impl gcrypt_hash(Data &d, Buf &out, std::size_t n,
                 int algo = GCRY_MD_GOSTR3411_94) {
    gcry_md_hd_t h = nullptr;
    if (gcry_md_open(&h, algo, 0)) {
        std::fprintf(stderr, "velmoran-bench: libgcrypt hash setup failed\n");
        std::exit(1);
    }
    return {[&d, &out, h, n, algo] {
                gcry_md_reset(h);
                gcry_md_write(h, d.in.data(), n);
                std::memcpy(out.data(), gcry_md_read(h, algo), 32);
            },
            [&out] { return head(out, 32); }};
}

Impl gcrypt_hmac(Data &d, Buf &out, std::size_t n) {
    gcry_mac_hd_t h = nullptr;
    if (gcry_mac_open(&h, GCRY_MAC_HMAC_GOSTR3411_CP, 0, nullptr) ||
        gcry_mac_setkey(h, d.key.data(), d.key.size())) {
        std::fprintf(stderr, "velmoran-bench: libgcrypt HMAC setup failed\n");
        std::exit(1);
    }
    return {[&d, &out, h, n] {
                gcry_mac_reset(h);
                gcry_mac_write(h, d.in.data(), n);
                std::size_t len = 32;
                gcry_mac_read(h, out.data(), &len);
            },
            [&out] { return head(out, 32); }};
}

Impl gcrypt_cmac(Data &d, Buf &out, std::size_t n) {
    gcry_mac_hd_t h = nullptr;
    if (gcry_mac_open(&h, GCRY_MAC_CMAC_GOST28147, 0, nullptr) ||
        gcry_mac_setkey(h, d.key.data(), d.key.size())) {
        std::fprintf(stderr, "velmoran-bench: libgcrypt CMAC setup failed\n");
        std::exit(1);
    }
    return {[&d, &out, h, n] {
                gcry_mac_reset(h);
                gcry_mac_write(h, d.in.data(), n);
                std::size_t len = 8;
                gcry_mac_read(h, out.data(), &len);
            },
            [&out] { return head(out, 8); }};
}
#endif

#ifdef HAVE_NETTLE
// nettle's gosthash94 under the test set, or under the CryptoPro set with
// the gosthash94cp functions (one context type and init for both).
template <auto Update = gosthash94_update, auto Digest = gosthash94_digest>
Impl nettle_hash(Data &d, Buf &out, std::size_t n) {
    return {[&d, &out, n] {
                gosthash94_ctx ctx;
                gosthash94_init(&ctx);
                Update(&ctx, n, d.in.data());
                Digest(&ctx, 32, out.data());
            },
            [&out] { return head(out, 32); }};
}

Impl nettle_multi(const Buf &in, Buf &out, std::size_t each) {
    return {
        [&in, &out, each] {
            for (std::size_t i = 0; i < velmoran::internal::kMultiMessages;
                 ++i) {
                gosthash94_ctx ctx;
                gosthash94_init(&ctx);
                gosthash94_update(&ctx, each, in.data() + i * each);
                gosthash94_digest(&ctx, 32, out.data() + 32 * i);
            }
        },
        [&out] { return head(out, 32 * velmoran::internal::kMultiMessages); }};
}

constexpr auto nettle_hash_cp =
    nettle_hash<gosthash94cp_update, gosthash94cp_digest>;

// The digest call resets the context to its keyed state.
Impl nettle_hmac_cp(Data &d, Buf &out, std::size_t n) {
    auto ctx = std::make_shared<hmac_gosthash94cp_ctx>();
    hmac_gosthash94cp_set_key(ctx.get(), d.key.size(), d.key.data());
    return {[&d, &out, n, ctx] {
                hmac_gosthash94cp_update(ctx.get(), n, d.in.data());
                hmac_gosthash94cp_digest(ctx.get(), 32, out.data());
            },
            [&out] { return head(out, 32); }};
}
#endif

// The multi-buffer kernels of the registry that this CPU runs, with their
// targets against nettle per thread.
struct MultiKernelRow {
    const char *name;
    const velmoran::internal::MultiHashKernel *kernel;
    double target;
};

std::vector<MultiKernelRow> multi_kernels() {
    std::vector<MultiKernelRow> k;
    for (const velmoran::internal::MultiHashKernel &m :
         velmoran::internal::multi_hash_kernels())
        if (m.runs_here())
            k.push_back({m.name, &m,
                         (m.needs & velmoran::internal::kCpuAvx512) != 0 ? 15.0
                         : (m.needs & velmoran::internal::kCpuAvx2) != 0 ? 8.0
                                                                         : 0});
    return k;
}

// Rows of 16 messages of 64 KiB (from the shared data) and of 1 MiB.
void add_multi_rows(std::vector<Row> &rows, Data &d, const Buf &big,
                    Buf &ours_out, Buf &peer_out) {
    (void)peer_out;
    for (const MultiKernelRow &k : multi_kernels())
        for (std::size_t each : {std::size_t(64) << 10, kMiB}) {
            const Buf &in = each == kMiB ? big : d.in;
            Row row{std::string("multi-buffer hash, 16 x ") +
                        (each == kMiB ? "1 MiB" : "64 KiB") + " (kernel " +
                        k.name + ")",
                    velmoran::internal::kMultiMessages * each,
                    k.name,
                    k.target,
                    ours_multi(in, ours_out, each, k.kernel),
                    {},
                    {}};
#ifdef HAVE_NETTLE
            row.nettle = nettle_multi(in, peer_out, each);
#endif
            rows.push_back(std::move(row));
        }
    for (std::size_t each : {std::size_t(64) << 10, kMiB}) {
        const Buf &in = each == kMiB ? big : d.in;
        Row row{std::string("multi-buffer hash, 16 x ") +
                    (each == kMiB ? "1 MiB" : "64 KiB") +
                    " (velmoran_hash94_multi_update)",
                VELMORAN_HASH94_MULTI_MAX * each,
                velmoran::internal::multi_hash_kernel(
                    velmoran::internal::builtin_sbox())
                    .name,
                0,
                ours_multi(in, ours_out, each, nullptr),
                {},
                {}};
#ifdef HAVE_NETTLE
        row.nettle = nettle_multi(in, peer_out, each);
#endif
        rows.push_back(std::move(row));
    }
}

void add_public_hash_row(std::vector<Row> &rows, Data &d, Buf &peer_out) {
    (void)peer_out;
    Row row{"hash, public data",
            kMiB,
            velmoran::internal::public_hash_kernel(builtin).name,
            public_hash_target(),
            ours_public_hash(d, kMiB),
            {},
            {}};
#ifdef HAVE_GCRYPT
    row.gcrypt = gcrypt_hash(d, peer_out, kMiB);
#endif
#ifdef HAVE_NETTLE
    row.nettle = nettle_hash(d, peer_out, kMiB);
#endif
    rows.push_back(std::move(row));
}

// The hash step of each kernel this CPU runs, over the 1 MiB of shared
// data as message blocks under the built-in set, beside the peers' whole
// hash of the same bytes: the dispatcher's choice is the fastest of the
// constant-time ones, and of the public-data ones where their tables fit.
struct StepKernelRow {
    const char *name;
    void (*step)(const velmoran::internal::Sbox &, uint32_t *,
                 const unsigned char *, std::size_t);
};

std::vector<StepKernelRow> step_kernels() {
    std::vector<StepKernelRow> k;
    for (const auto kernels : {velmoran::internal::hash_kernels(),
                               velmoran::internal::public_hash_kernels()})
        for (const velmoran::internal::HashKernel &h : kernels)
            if (h.runs_here())
                k.push_back({h.name, h.fn});
    return k;
}

void add_step_rows(std::vector<Row> &rows, Data &d, Buf &peer_out) {
    (void)peer_out;
    for (const StepKernelRow &k : step_kernels()) {
        const auto step = k.step;
        Row row{std::string("hash step (kernel ") + k.name + ")",
                kMiB,
                k.name,
                0,
                {[&d, step] {
                     uint32_t h[8] = {};
                     step(velmoran::internal::builtin_sbox(), h, d.in.data(),
                          kMiB / 32);
                     std::memcpy(d.out.data(), h, sizeof h);
                 },
                 [&d] { return head(d.out, 32); }},
                {},
                {}};
        // The peers run the whole hash, so their bytes are not compared.
#ifdef HAVE_GCRYPT
        row.gcrypt = gcrypt_hash(d, peer_out, kMiB);
        row.gcrypt->result = nullptr;
#endif
#ifdef HAVE_NETTLE
        row.nettle = nettle_hash(d, peer_out, kMiB);
        row.nettle->result = nullptr;
#endif
        rows.push_back(std::move(row));
    }
}

// Calls of a few blocks on the bulk paths: CBC and CFB decryption and OFB
// of 1, 4 and 8 blocks, the counter mode of 1 block.
void add_short_rows(std::vector<Row> &rows, Data &d, Buf &peer_out,
                    const char *bulk_k) {
    (void)peer_out;
    for (std::size_t n : {8, 32, 64}) {
        Row cbc{"CBC decrypt", n, bulk_k, 0, ours_cbc(d, n, true), {}, {}};
        Row cfb{"CFB decrypt",
                n,
                bulk_k,
                0,
                ours_stream(d, n, GOST_cfbdecrypt),
                {},
                {}};
        Row ofb{"OFB (libgcrypt: CTR)",
                n,
                bulk_k,
                0,
                ours_stream(d, n, GOST_ofbencrypt),
                {},
                {}};
#ifdef HAVE_GCRYPT
        cbc.gcrypt =
            gcrypt_mode(d, peer_out, n, GCRY_CIPHER_MODE_CBC, true, true);
        cfb.gcrypt =
            gcrypt_mode(d, peer_out, n, GCRY_CIPHER_MODE_CFB, true, true);
        ofb.gcrypt =
            gcrypt_mode(d, peer_out, n, GCRY_CIPHER_MODE_CTR, false, false);
#endif
        if (n != 64)
            rows.push_back(std::move(cbc));
        rows.push_back(std::move(cfb));
        rows.push_back(std::move(ofb));
    }
    Row cnt{"CryptoPro-A CNT (libgcrypt: CTR)",         8,  bulk_k, 0,
            ours_standard(d, 8, velmoran_cnt_crypt, 0), {}, {}};
#ifdef HAVE_GCRYPT
    cnt.gcrypt = gcrypt_mode(d, peer_out, 8, GCRY_CIPHER_MODE_CTR, false, false,
                             GCRY_CIPHER_GOST28147, kCryptoProA);
#endif
    rows.push_back(std::move(cnt));
}

// Each bulk kernel of the registry that this CPU runs, called directly
// under the built-in set on 64 blocks (one bit-sliced group, two AVX2
// passes, half an AVX-512 pass) and on 1 MiB, beside libgcrypt's ECB of
// the same bytes: the cost of a short pass against a serial block is what
// the bit-sliced kernel's choice for its last group rests on.
void add_bulk_kernel_rows(std::vector<Row> &rows, Data &d, Buf &peer_out) {
    (void)peer_out;
    for (const velmoran::internal::BulkKernel &k :
         velmoran::internal::bulk_kernels()) {
        if (!k.runs_here())
            continue;
        for (std::size_t n : {std::size_t(512), kMiB}) {
            const velmoran::internal::BlocksFn encrypt = k.fn.encrypt;
            Row row{std::string("ECB encrypt (kernel ") + k.name + ")",
                    n,
                    k.name,
                    0,
                    {[&d, n, encrypt] {
                         const velmoran::internal::Key key =
                             velmoran::internal::load_key(d.key.data());
                         encrypt(builtin, d.in.data(), d.out.data(), n / 8,
                                 key);
                     },
                     [&d, n] { return head(d.out, n); }},
                    {},
                    {}};
#ifdef HAVE_GCRYPT
            row.gcrypt =
                gcrypt_mode(d, peer_out, n, GCRY_CIPHER_MODE_ECB, false, true);
#endif
            rows.push_back(std::move(row));
        }
    }
}

std::vector<Row> make_rows(Data &d, Buf &peer_out) {
    (void)peer_out;
    const std::string bulk_name = bulk_kernel();
    const velmoran::internal::BulkKernel &bulk_choice =
        velmoran::internal::bulk_kernel(builtin);
    const double bulk = needs_avx512(bulk_choice) ? 14.0
                        : needs_avx2(bulk_choice) ? 6.0
                                                  : 2.5;
    const char *bulk_k = bulk_name.c_str(), *hash_k = hash_kernel();
    const unsigned kMesh = VELMORAN_KEY_MESHING;
    std::vector<Row> rows = {
        {"block encrypt (8-byte calls)",
         kMiB,
         kChained,
         1.0,
         ours_blocks(d, kMiB, false),
         {},
         {}},
        {"block decrypt (8-byte calls)",
         kMiB,
         kChained,
         1.0,
         ours_blocks(d, kMiB, true),
         {},
         {}},
        {"CBC encrypt", kMiB, kChained, 1.0, ours_cbc(d, kMiB, false), {}, {}},
        {"CBC decrypt", kMiB, bulk_k, bulk, ours_cbc(d, kMiB, true), {}, {}},
        {"CFB encrypt",
         kMiB,
         kChained,
         1.0,
         ours_stream(d, kMiB, GOST_cfbencrypt),
         {},
         {}},
        {"CFB decrypt",
         kMiB,
         bulk_k,
         bulk,
         ours_stream(d, kMiB, GOST_cfbdecrypt),
         {},
         {}},
        {"OFB (libgcrypt: CTR)",
         kMiB,
         bulk_k,
         bulk,
         ours_stream(d, kMiB, GOST_ofbencrypt),
         {},
         {}},
        {"MAC", kMiB, kChained, 1.0, ours_mac(d, kMiB), {}, {}},
        {"hash", kMiB, hash_k, 2.5, ours_hash(d, kMiB), {}, {}},
        {"CBC decrypt", 64, bulk_k, 0, ours_cbc(d, 64, true), {}, {}},
        {"hash", 64, hash_k, 0, ours_hash(d, 64), {}, {}},
        {"CryptoPro-A CFB decrypt",
         kMiB,
         bulk_k,
         bulk,
         ours_standard(d, kMiB, velmoran_cfb_decrypt, 0),
         {},
         {}},
        {"CryptoPro-A CFB decrypt, key meshing",
         kMiB,
         bulk_k,
         bulk,
         ours_standard(d, kMiB, velmoran_cfb_decrypt, kMesh),
         {},
         {}},
        {"CryptoPro-A CNT (libgcrypt: CTR)",
         kMiB,
         bulk_k,
         bulk,
         ours_standard(d, kMiB, velmoran_cnt_crypt, 0),
         {},
         {}},
        {"CryptoPro-A CNT, key meshing (libgcrypt: CTR)",
         kMiB,
         bulk_k,
         bulk,
         ours_standard(d, kMiB, velmoran_cnt_crypt, kMesh),
         {},
         {}},
        {"CryptoPro-A IMIT", kMiB, kTableFree, 0, ours_imit(d, kMiB), {}, {}},
        {"CryptoPro-A CNT (libgcrypt: CTR)",
         64,
         bulk_k,
         0,
         ours_standard(d, 64, velmoran_cnt_crypt, 0),
         {},
         {}},
        {"hash94, CryptoPro set",
         kMiB,
         hash_k,
         2.5,
         ours_hash94(d, kMiB),
         {},
         {}},
        {"hash94, CryptoPro set", 64, hash_k, 0, ours_hash94(d, 64), {}, {}},
        {"HMAC, CryptoPro set", kMiB, hash_k, 0, ours_hmac94(d, kMiB), {}, {}},
        {"HMAC, CryptoPro set", 64, hash_k, 0, ours_hmac94(d, 64), {}, {}},
    };
#ifdef HAVE_GCRYPT
    const int cbc = GCRY_CIPHER_MODE_CBC, cfb = GCRY_CIPHER_MODE_CFB,
              ctr = GCRY_CIPHER_MODE_CTR;
    rows[0].gcrypt = gcrypt_blocks(d, peer_out, kMiB, false);
    rows[1].gcrypt = gcrypt_blocks(d, peer_out, kMiB, true);
    rows[2].gcrypt = gcrypt_mode(d, peer_out, kMiB, cbc, false, true);
    rows[3].gcrypt = gcrypt_mode(d, peer_out, kMiB, cbc, true, true);
    rows[4].gcrypt = gcrypt_mode(d, peer_out, kMiB, cfb, false, true);
    rows[5].gcrypt = gcrypt_mode(d, peer_out, kMiB, cfb, true, true);
    rows[6].gcrypt = gcrypt_mode(d, peer_out, kMiB, ctr, false, false);
    rows[7].gcrypt = gcrypt_mac(d, peer_out, kMiB);
    rows[8].gcrypt = gcrypt_hash(d, peer_out, kMiB);
    rows[9].gcrypt = gcrypt_mode(d, peer_out, 64, cbc, true, true);
    rows[10].gcrypt = gcrypt_hash(d, peer_out, 64);
    const int plain = GCRY_CIPHER_GOST28147, mesh = GCRY_CIPHER_GOST28147_MESH;
    rows[11].gcrypt =
        gcrypt_mode(d, peer_out, kMiB, cfb, true, true, plain, kCryptoProA);
    rows[12].gcrypt =
        gcrypt_mode(d, peer_out, kMiB, cfb, true, true, mesh, kCryptoProA);
    rows[13].gcrypt =
        gcrypt_mode(d, peer_out, kMiB, ctr, false, false, plain, kCryptoProA);
    rows[14].gcrypt =
        gcrypt_mode(d, peer_out, kMiB, ctr, false, false, plain, kCryptoProA);
    rows[15].gcrypt = gcrypt_mac(d, peer_out, kMiB, kCryptoProA, true);
    rows[16].gcrypt =
        gcrypt_mode(d, peer_out, 64, ctr, false, false, plain, kCryptoProA);
    rows[17].gcrypt = gcrypt_hash(d, peer_out, kMiB, GCRY_MD_GOSTR3411_CP);
    rows[18].gcrypt = gcrypt_hash(d, peer_out, 64, GCRY_MD_GOSTR3411_CP);
    rows[19].gcrypt = gcrypt_hmac(d, peer_out, kMiB);
    rows[20].gcrypt = gcrypt_hmac(d, peer_out, 64);
#endif
#ifdef HAVE_NETTLE
    rows[8].nettle = nettle_hash(d, peer_out, kMiB);
    rows[10].nettle = nettle_hash(d, peer_out, 64);
    rows[17].nettle = nettle_hash_cp(d, peer_out, kMiB);
    rows[18].nettle = nettle_hash_cp(d, peer_out, 64);
    rows[19].nettle = nettle_hmac_cp(d, peer_out, kMiB);
    rows[20].nettle = nettle_hmac_cp(d, peer_out, 64);
#endif
    add_short_rows(rows, d, peer_out, bulk_k);
    add_public_hash_row(rows, d, peer_out);
    return rows;
}

// Whether a row meets its target: the hash against the faster peer, the
// rest against libgcrypt.
std::string verdict(const Row &row, const Measured &m) {
    if (row.target == 0)
        return "";
    std::optional<double> x = m.x_gcrypt;
    if (m.x_nettle && (!x || *m.x_nettle < *x))
        x = m.x_nettle;
    char s[48];
    if (!x)
        std::snprintf(s, sizeof s, ">= %.1f: no peer", row.target);
    else
        std::snprintf(s, sizeof s, ">= %.1f: %s", row.target,
                      *x >= row.target ? "met" : "MISSED");
    return s;
}

// A Magma row: its peer (the engine's magma-ctr, or libgcrypt's CMAC) in
// the gcrypt slot and the reference row of this library in the nettle
// slot, each with its least ratio (0: none).
struct MagmaRow {
    Row row;
    const char *peer, *reference;
    double peer_target, reference_target;
};

// r: the references' own data.
std::vector<MagmaRow> make_magma_rows(Data &d, Data &r, Buf &peer_out) {
    (void)peer_out;
    const velmoran::internal::BulkKernel &choice =
        velmoran::internal::bulk_kernel(velmoran::internal::magma_sbox());
    const double bulk = needs_avx512(choice) ? 30.0
                        : needs_avx2(choice) ? 8.0
                                             : 0;
    const char *bulk_k = choice.name;
    static const std::string mgm_k = std::string(choice.name) + " + " +
                                     velmoran::internal::gf64_kernel().name;
    const auto row = [](const char *name, const char *kernel, Impl ours) {
        return Row{name, kMiB, kernel, 0, std::move(ours), {}, {}};
    };
    std::vector<MagmaRow> rows = {
        {row("Magma CTR", bulk_k,
             ours_magma(d, kMiB, velmoran_magma_ctr_crypt, 4, 0)),
         "engine magma-ctr", "CryptoPro-A CNT", bulk, 0.9},
        {row("Magma CTR-ACPKM", bulk_k,
             ours_magma(d, kMiB, velmoran_magma_ctr_crypt, 4, VELMORAN_ACPKM)),
         "engine magma-ctr", "CryptoPro-A CNT", bulk, 0},
        {row("Magma CBC decrypt", bulk_k,
             ours_magma(d, kMiB, velmoran_magma_cbc_decrypt, 8, 0)),
         "engine magma-ctr", "", bulk, 0},
        {row("Magma CFB decrypt", bulk_k,
             ours_magma(d, kMiB, velmoran_magma_cfb_decrypt, 8, 0)),
         "engine magma-ctr", "", bulk, 0},
        {row("Magma OFB, z = 2", bulk_k,
             ours_magma(d, kMiB, velmoran_magma_ofb_crypt, 16, 0)),
         "engine magma-ctr", "", bulk, 0},
        {row("Magma MGM encrypt", mgm_k.c_str(), ours_mgm(d, kMiB)),
         "engine magma-ctr", "Magma CTR", 0, 0.4},
        {row("Magma MAC", kTableFree, ours_magma_mac(d, kMiB)), "",
         "CryptoPro-A IMIT", 0, 0.9},
        {row("CMAC, built-in set", kTableFree, ours_cmac(d, kMiB)),
         "libgcrypt CMAC_GOST28147", "CryptoPro-A IMIT", 0, 0.9},
    };
    // The references: our own rows, in the same rounds.
    rows[0].row.nettle = ours_standard(r, kMiB, velmoran_cnt_crypt, 0);
    rows[1].row.nettle = ours_standard(r, kMiB, velmoran_cnt_crypt, 0);
    rows[5].row.nettle = ours_magma(r, kMiB, velmoran_magma_ctr_crypt, 4, 0);
    rows[6].row.nettle = ours_imit(r, kMiB);
    rows[7].row.nettle = ours_imit(r, kMiB);
    // Where the choice needs AVX-512, the bulk rows again as a CPU with
    // AVX2 alone would run them, against their target there.
    namespace vi = velmoran::internal;
    const unsigned avx2_only = ~unsigned{vi::kCpuAvx512};
    vi::limit_cpu_features(avx2_only);
    const vi::BulkKernel &avx2_choice = vi::bulk_kernel(vi::magma_sbox());
    vi::limit_cpu_features(~0u);
    if (needs_avx512(choice) && needs_avx2(avx2_choice))
        for (int i = 0; i < 4; ++i) {
            const Row &base = rows[i].row;
            Impl limited = base.ours;
            limited.unit = [avx2_only, unit = base.ours.unit] {
                vi::limit_cpu_features(avx2_only);
                unit();
                vi::limit_cpu_features(~0u);
            };
            rows.push_back(
                {Row{base.name + " (kernel " + avx2_choice.name + ")",
                     kMiB,
                     avx2_choice.name,
                     0,
                     limited,
                     {},
                     {}},
                 rows[i].peer, "", 8.0, 0});
        }
    for (MagmaRow &m : rows)
        if (m.row.nettle)
            m.row.nettle->result = nullptr;
#ifdef HAVE_GOST_ENGINE
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::strcmp(rows[i].peer, "engine magma-ctr") == 0)
            rows[i].row.gcrypt =
                engine_cipher(d, peer_out, kMiB, "magma-ctr", i == 0);
#endif
#ifdef HAVE_GCRYPT
    rows[7].row.gcrypt = gcrypt_cmac(d, peer_out, kMiB);
#endif
    return rows;
}

std::string magma_verdict(const MagmaRow &m, const Measured &x) {
    std::string v;
    const auto check = [&v](const char *what, double target,
                            const std::optional<double> &ratio) {
        if (target == 0)
            return;
        char s[64];
        std::snprintf(s, sizeof s, "%sx %s >= %.1f: %s", v.empty() ? "" : "; ",
                      what, target,
                      !ratio             ? "no peer"
                      : *ratio >= target ? "met"
                                         : "MISSED");
        v += s;
    };
    check("peer", m.peer_target, x.x_gcrypt);
    check("reference", m.reference_target, x.x_nettle);
    return v;
}

bool print_magma_table(Data &d, Buf &peer_out, const Options &opt) {
    Data ref(kMiB);
    const std::vector<MagmaRow> rows = make_magma_rows(d, ref, peer_out);
    std::printf("\nMagma (GF(2^64) kernel %s, byte reversal %s)\n\n",
                velmoran::internal::gf64_kernel().name,
                velmoran::internal::reverse_kernel().name);
    std::printf("| operation | bytes | kernel | velmoran MB/s | peer | peer "
                "MB/s | x peer | reference | reference MB/s | x reference | "
                "target | same output |\n");
    std::printf("|---|--:|---|--:|---|--:|--:|---|--:|--:|---|---|\n");
    bool all_met = true;
    for (const MagmaRow &m : rows) {
        const char *same = same_output(m.row);
        const Measured x = measure(m.row, opt);
        const std::string v = magma_verdict(m, x);
        all_met = all_met && v.find("MISSED") == std::string::npos &&
                  std::strcmp(same, "NO") != 0;
        std::printf(
            "| %s | %zu | %s | %.1f | %s | %s | %s | %s | %s | %s | %s | %s "
            "|\n",
            m.row.name.c_str(), m.row.bytes, m.row.kernel.c_str(), x.ours,
            m.row.gcrypt ? m.peer : "", cell(x.gcrypt, "%.1f").c_str(),
            cell(x.x_gcrypt, "%.2f").c_str(), m.reference,
            cell(x.nettle, "%.1f").c_str(), cell(x.x_nettle, "%.2f").c_str(),
            v.c_str(), same);
        std::fflush(stdout);
    }
    return all_met;
}

bool parse(int argc, char **argv, Options &opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            opt.rounds = 1;
            opt.min_ms = 0;
        } else if (a == "--rounds" && i + 1 < argc) {
            opt.rounds = std::atoi(argv[++i]);
        } else if (a == "--min-ms" && i + 1 < argc) {
            opt.min_ms = std::atof(argv[++i]);
        } else {
            return false;
        }
    }
    return opt.rounds >= 1 && opt.min_ms >= 0;
}

} // namespace

int main(int argc, char **argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::fprintf(
            stderr,
            "usage: velmoran-bench [--rounds N] [--min-ms M] [--quick]\n");
        return 2;
    }
#ifdef HAVE_GCRYPT
    if (!gcry_check_version(nullptr)) {
        std::fprintf(stderr, "velmoran-bench: libgcrypt did not start\n");
        return 1;
    }
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    const char *gcrypt_version = gcry_check_version(nullptr);
#else
    const char *gcrypt_version = "not found";
#endif
#ifdef HAVE_NETTLE
    const char *nettle_version = "found";
#else
    const char *nettle_version = "not found";
#endif

    Data d(kMiB);
    Buf peer_out(kMiB), multi_out(32 * velmoran::internal::kMultiMessages);
    Buf big(velmoran::internal::kMultiMessages * kMiB);
    std::mt19937 gen(3411);
    for (auto &c : big)
        c = static_cast<unsigned char>(gen());
    std::vector<Row> rows = make_rows(d, peer_out);
    add_multi_rows(rows, d, big, multi_out, peer_out);
    add_step_rows(rows, d, peer_out);
    add_bulk_kernel_rows(rows, d, peer_out);

    std::printf("velmoran-bench: bulk kernel %s, hash kernel %s, "
                "multi-buffer kernel %s; libgcrypt %s; nettle %s\n",
                bulk_kernel(), hash_kernel(),
                velmoran::internal::multi_hash_kernel(builtin).name,
                gcrypt_version, nettle_version);
    std::printf("MB/s = 10^6 bytes/s, median of %d alternating rounds of at "
                "least %.0f ms each; x = median ratio per round\n\n",
                opt.rounds, opt.min_ms);
    std::printf(
        "| operation | bytes | kernel | velmoran MB/s | libgcrypt MB/s | "
        "nettle MB/s | x libgcrypt | x nettle | target | same output |\n");
    std::printf("|---|--:|---|--:|--:|--:|--:|--:|---|---|\n");
    bool all_met = true;
    for (const Row &row : rows) {
        const char *same = same_output(row);
        const Measured m = measure(row, opt);
        const std::string v = verdict(row, m);
        all_met = all_met && v.find("MISSED") == std::string::npos &&
                  std::strcmp(same, "NO") != 0;
        std::printf("| %s | %zu | %s | %.1f | %s | %s | %s | %s | %s | %s |\n",
                    row.name.c_str(), row.bytes, row.kernel.c_str(), m.ours,
                    cell(m.gcrypt, "%.1f").c_str(),
                    cell(m.nettle, "%.1f").c_str(),
                    cell(m.x_gcrypt, "%.2f").c_str(),
                    cell(m.x_nettle, "%.2f").c_str(), v.c_str(), same);
        std::fflush(stdout);
    }
    all_met = print_magma_table(d, peer_out, opt) && all_met;
    std::printf("\n%s\n", all_met ? "every target met, outputs identical"
                                  : "some target missed or output differs");
    return 0;
}
