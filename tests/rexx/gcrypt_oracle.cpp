// libgcrypt's answers for the REXX tests: every byte string in and out is
// hexadecimal, "-" standing for the empty string, so that a procedure can
// pass any bytes on a command line.
//
//   gcrypt_oracle encrypt|decrypt ecb|cbc|cfb|cfb-mesh OID KEY IV DATA
//   gcrypt_oracle imit OID KEY IV DATA       (8 bytes; IV "-": libgcrypt's)
//   gcrypt_oracle cmac KEY DATA              (8 bytes, the default set)
//   gcrypt_oracle hash OID DATA              (the two GOST R 34.11-94 sets)
//   gcrypt_oracle hmac OID KEY DATA
//   gcrypt_oracle pbkdf2 OID ITERATIONS LENGTH PASSWORD SALT
#include <gcrypt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Exits with status 2 and prints nothing on standard output. Being noreturn, it lets
// hash_algorithm end in a call to it without a return statement.
[[noreturn]] void fail(const char *why) {
    std::fprintf(stderr, "gcrypt_oracle: %s\n", why);
    std::exit(2);
}

// The message names the step that failed; libgcrypt's own error code is not printed.
void check(gcry_error_t err, const char *what) {
    if (err != 0)
        fail(what);
}

// Reads pairs of digits in either case, so 0aFF gives the two bytes 10 and 255.
Bytes from_hex(const std::string &hex) {
    if (hex == "-")
        return {};
    if (hex.size() % 2 != 0)
        fail("odd hex length");
    Bytes out(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char *end = nullptr;
        const std::string pair = hex.substr(2 * i, 2);
        out[i] =
            static_cast<unsigned char>(std::strtoul(pair.c_str(), &end, 16));
        // strtoul stops at the first character that is not a digit, so for a pair such as 4G end
        // points at the G and not at the terminator.
        if (*end != 0)
            fail("not hex");
    }
    return out;
}

// Writes two upper-case digits for each byte. An empty result still prints its newline, so the
// reader gets a line either way.
void print_hex(const Bytes &b) {
    for (unsigned char c : b)
        std::printf("%02X", c);
    std::printf("\n");
}

// The digest libgcrypt offers for a GOST R 34.11-94 set.
int hash_algorithm(const std::string &oid) {
    if (oid == "1.2.643.2.2.30.0")
        return GCRY_MD_GOSTR3411_94;
    if (oid == "1.2.643.2.2.30.1")
        return GCRY_MD_GOSTR3411_CP;
    fail("no such hash set in libgcrypt");
}

// Runs one message through a fresh handle. Nothing is padded, so the output is as long as the
// input, and ECB and CBC data must come in whole blocks or libgcrypt reports an error.
Bytes cipher(bool decrypt, const std::string &mode, const std::string &oid,
             const Bytes &key, const Bytes &iv, const Bytes &data) {
    const bool mesh = mode == "cfb-mesh";
    // Key meshing is not a mode of its own: cfb-mesh uses plain CFB here and differs in the
    // algorithm passed to gcry_cipher_open. The comma expression gives the last branch the type
    // int, since fail returns void.
    const int m = mode == "ecb"           ? GCRY_CIPHER_MODE_ECB
                  : mode == "cbc"         ? GCRY_CIPHER_MODE_CBC
                  : mode == "cfb" || mesh ? GCRY_CIPHER_MODE_CFB
                                          : (fail("unknown mode"), 0);
    gcry_cipher_hd_t h;
    check(gcry_cipher_open(
              &h, mesh ? GCRY_CIPHER_GOST28147_MESH : GCRY_CIPHER_GOST28147, m,
              0),
          "cipher_open");
    // The control call takes a non-const buffer, hence the cast. The set is chosen on the new
    // handle before the key is loaded.
    check(gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>(oid.c_str()),
                          0),
          "set_sbox");
    check(gcry_cipher_setkey(h, key.data(), key.size()), "setkey");
    // ECB takes no IV, but the command line must still have something in that place, for which "-"
    // will do.
    if (m != GCRY_CIPHER_MODE_ECB)
        check(gcry_cipher_setiv(h, iv.data(), iv.size()), "setiv");
    Bytes out(data.size());
    check(decrypt ? gcry_cipher_decrypt(h, out.data(), out.size(), data.data(),
                                        data.size())
                  : gcry_cipher_encrypt(h, out.data(), out.size(), data.data(),
                                        data.size()),
          "crypt");
    gcry_cipher_close(h);
    return out;
}

// Shared by imit, cmac and hmac. A null oid leaves the algorithm's own substitution set in place,
// and an empty iv leaves the starting state to libgcrypt.
Bytes mac(int algo, const char *oid, const Bytes &key, const Bytes &iv,
          const Bytes &data) {
    gcry_mac_hd_t h;
    check(gcry_mac_open(&h, algo, 0, nullptr), "mac_open");
    if (oid != nullptr)
        check(gcry_mac_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>(oid), 0),
              "set_sbox");
    check(gcry_mac_setkey(h, key.data(), key.size()), "mac_setkey");
    if (!iv.empty())
        check(gcry_mac_setiv(h, iv.data(), iv.size()), "mac_setiv");
    if (!data.empty())
        check(gcry_mac_write(h, data.data(), data.size()), "mac_write");
    // libgcrypt gives the whole 8-byte IMIT state when asked for it.
    Bytes out(algo == GCRY_MAC_GOST28147_IMIT ? 8
                                              : gcry_mac_get_algo_maclen(algo));
    // n goes in as the room available and comes back as the number of bytes written, to which out
    // is then cut.
    size_t n = out.size();
    check(gcry_mac_read(h, out.data(), &n), "mac_read");
    out.resize(n);
    gcry_mac_close(h);
    return out;
}

} // namespace

int main(int argc, char **argv) {
    // libgcrypt wants this call before others, as it also initialises the library. It returns null
    // when the library is older than the headers used to build this program.
    if (gcry_check_version(GCRYPT_VERSION) == nullptr)
        fail("libgcrypt version");
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    if (argc < 2)
        fail("no operation");
    const std::string op = argv[1];
    // The index is that of argv, so 2 is the first argument after the operation. The bounds check
    // must come before argv[i] is read.
    auto arg = [&](int i) {
        if (i >= argc)
            fail("too few arguments");
        return std::string(argv[i]);
    };

    if (op == "encrypt" || op == "decrypt") {
        print_hex(cipher(op == "decrypt", arg(2), arg(3), from_hex(arg(4)),
                         from_hex(arg(5)), from_hex(arg(6))));
    } else if (op == "imit") {
        const std::string oid = arg(2);
        // An IV given as "-" arrives as an empty vector, and mac then skips gcry_mac_setiv.
        print_hex(mac(GCRY_MAC_GOST28147_IMIT, oid.c_str(), from_hex(arg(3)),
                      from_hex(arg(4)), from_hex(arg(5))));
    } else if (op == "cmac") {
        print_hex(mac(GCRY_MAC_CMAC_GOST28147, nullptr, from_hex(arg(2)), {},
                      from_hex(arg(3))));
    } else if (op == "hash") {
        const int algo = hash_algorithm(arg(2));
        const Bytes data = from_hex(arg(3));
        Bytes out(gcry_md_get_algo_dlen(algo));
        // This call returns nothing to check. It writes a whole digest, so out has to be sized by
        // gcry_md_get_algo_dlen first.
        gcry_md_hash_buffer(algo, out.data(), data.data(), data.size());
        print_hex(out);
    } else if (op == "hmac") {
        // hash_algorithm has already refused unknown OIDs, so the second branch can only mean
        // GCRY_MD_GOSTR3411_94.
        const int algo = hash_algorithm(arg(2)) == GCRY_MD_GOSTR3411_CP
                             ? GCRY_MAC_HMAC_GOSTR3411_CP
                             : GCRY_MAC_HMAC_GOSTR3411_94;
        print_hex(mac(algo, nullptr, from_hex(arg(3)), {}, from_hex(arg(4))));
    } else if (op == "pbkdf2") {
        const int algo = hash_algorithm(arg(2));
        const Bytes pass = from_hex(arg(5)), salt = from_hex(arg(6));
        // LENGTH counts bytes, so 32 prints 64 digits. It precedes the password and salt on the
        // command line but is passed last to gcry_kdf_derive, through out.size().
        Bytes out(std::strtoul(arg(4).c_str(), nullptr, 10));
        check(gcry_kdf_derive(pass.data(), pass.size(), GCRY_KDF_PBKDF2, algo,
                              salt.data(), salt.size(),
                              std::strtoul(arg(3).c_str(), nullptr, 10),
                              out.size(), out.data()),
              "kdf_derive");
        print_hex(out);
    } else {
        fail("unknown operation");
    }
    return 0;
}
