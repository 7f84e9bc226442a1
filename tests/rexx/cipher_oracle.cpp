// Computes what the REXX tests expect, straight from the cipher library:
// every byte string in and out is hexadecimal, keys are the full 32 bytes
// and registers the full 8, so that the package's own key and block
// handling is what the tests compare against.
//
//   cipher_oracle block-encrypt|block-decrypt BLOCK KEY
//   cipher_oracle cbc-encrypt|cbc-decrypt DATA IV KEY     (whole blocks out)
//   cipher_oracle cfb-encrypt|cfb-decrypt|ofb DATA IV OFFSET KEY
//                                          -> OUTPUT REGISTER OFFSET
//   cipher_oracle mac DATA KEY
//   cipher_oracle hash-update DATA                          (132-byte context)
//   cipher_oracle hash DATA                                 (digest)
#include "velmoran.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

[[noreturn]] void usage(const char *why) {
    std::fprintf(stderr, "cipher_oracle: %s\n", why);
    std::exit(2);
}

Bytes from_hex(const char *hex, std::size_t want = 0) {
    const std::size_t n = std::strlen(hex);
    if (n % 2 != 0)
        usage("odd hex length");
    Bytes out(n / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
        char *end = nullptr;
        out[i] = static_cast<unsigned char>(std::strtoul(pair, &end, 16));
        if (*end != 0)
            usage("not hex");
    }
    if (want != 0 && out.size() != want)
        usage("wrong length");
    return out;
}

std::string to_hex(const Bytes &b) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : b) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        usage("too few arguments");
    const std::string op = argv[1];
    auto arg = [&](int i, std::size_t want = 0) {
        if (i >= argc)
            usage("too few arguments");
        return from_hex(argv[i], want);
    };

    if (op == "block-encrypt" || op == "block-decrypt") {
        const Bytes in = arg(2, 8), key = arg(3, 32);
        Bytes out(8);
        (op == "block-encrypt" ? GOST_blockencrypt : GOST_blockdecrypt)(
            in.data(), out.data(), key.data());
        std::printf("%s\n", to_hex(out).c_str());
    } else if (op == "cbc-encrypt" || op == "cbc-decrypt") {
        Bytes in = arg(2), iv = arg(3, 8);
        const Bytes key = arg(4, 32);
        const auto len = static_cast<int32_t>(in.size());
        in.resize((in.size() + 7) / 8 * 8);
        Bytes out(in.size());
        (op == "cbc-encrypt" ? GOST_cbcencrypt : GOST_cbcdecrypt)(
            in.data(), out.data(), len, iv.data(), key.data());
        std::printf("%s\n", to_hex(out).c_str());
    } else if (op == "cfb-encrypt" || op == "cfb-decrypt" || op == "ofb") {
        const Bytes in = arg(2), key = arg(5, 32);
        Bytes iv = arg(3, 8), out(in.size());
        if (argc <= 4)
            usage("too few arguments");
        auto offset = static_cast<int32_t>(std::atoi(argv[4]));
        auto *stream = op == "cfb-encrypt"   ? GOST_cfbencrypt
                       : op == "cfb-decrypt" ? GOST_cfbdecrypt
                                             : GOST_ofbencrypt;
        stream(in.data(), out.data(), static_cast<uint32_t>(in.size()),
               iv.data(), &offset, key.data());
        std::printf("%s %s %d\n", to_hex(out).c_str(), to_hex(iv).c_str(),
                    static_cast<int>(offset));
    } else if (op == "mac") {
        const Bytes in = arg(2), key = arg(3, 32);
        Bytes out(8);
        GOST_mac(in.data(), static_cast<int32_t>(in.size()), out.data(),
                 key.data());
        std::printf("%s\n", to_hex(out).c_str());
    } else if (op == "hash-update" || op == "hash") {
        const Bytes in = arg(2);
        GOST_hashcontext ctx;
        std::memset(&ctx, 0, sizeof ctx);
        GOST_hashupdate(in.data(), static_cast<int32_t>(in.size()), &ctx);
        Bytes out(op == "hash" ? 32 : sizeof ctx);
        if (op == "hash")
            GOST_hashfinal(out.data(), &ctx);
        else
            std::memcpy(out.data(), &ctx, sizeof ctx);
        std::printf("%s\n", to_hex(out).c_str());
    } else {
        usage("unknown operation");
    }
    return 0;
}
