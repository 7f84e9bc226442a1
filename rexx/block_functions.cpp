// Stateless functions: single blocks, CBC under an initialisation vector
// argument, and the MAC.
#include "call.hpp"
#include "velmoran.h"

#include <cstring>

using namespace kapril;

namespace {

// Bytes in a cipher block; also the shortest vector accepted and the length of a MAC result.
constexpr ULONG kBlock = 8;

using BlockCipher = void(const void *, void *, const void *);

// Data block: the first bytes of the data argument, zero bytes after them.
APIRET block_call(BlockCipher *cipher, const kapril_host *host, ULONG argc,
                  const RXSTRING *argv, PRXSTRING result) {
    // Refusing before result_storage leaves the result untouched, and the reads of argv below rely
    // on two non-empty strings being there.
    if (!arguments_valid(argc, argv, 2))
        return kBadCall;
    // Storage comes before the key copy, so a failed allocation returns with no key on the stack;
    // nothing after this reports failure.
    unsigned char *out = result_storage(host, result, kBlock);
    if (out == nullptr)
        return kBadCall;
    const KeyBlock key(argv[1]);
    unsigned char block[kBlock] = {};
    // Three bytes of data give those three and five zeros; of 20 bytes only the first 8 are used.
    std::memcpy(block, argv[0].strptr,
                argv[0].strlength < kBlock ? argv[0].strlength : kBlock);
    cipher(block, out, key.bytes());
    wipe(block, sizeof block);
    // A reused buffer still carries its full capacity here, say 256, so without this the result
    // would end in 248 stray bytes.
    result->strlength = kBlock;
    return kOk;
}

using CbcCipher = void(const void *, void *, int32_t, void *, const void *);

// CBC results are whole blocks: encryption pads a last partial block, and
// only whole blocks can be decrypted. The vector argument is read, never
// written; the library chains through a copy.
APIRET cbc_call(bool decrypt, const kapril_host *host, ULONG argc,
                const RXSTRING *argv, PRXSTRING result) {
    if (!arguments_valid(argc, argv, 3))
        return kBadCall;
    const RXSTRING &data = argv[0], &vector = argv[2];
    // The vector must bring a full block, as it is not zero-filled the way a short key is; bytes
    // past the eighth are ignored.
    if (!fits_int32(data.strlength) || vector.strlength < kBlock)
        return kBadCall;
    if (decrypt && data.strlength % kBlock != 0)
        return kBadCall;
    // Rounds up to whole blocks: 13 bytes give 20 / 8 * 8 = 16, and 16 stay 16. The int32 check
    // above keeps the addition from wrapping.
    const ULONG size = (data.strlength + kBlock - 1) / kBlock * kBlock;
    unsigned char *out = result_storage(host, result, size);
    if (out == nullptr)
        return kBadCall;

    const KeyBlock key(argv[1]);
    unsigned char reg[kBlock];
    std::memcpy(reg, vector.strptr, kBlock);
    // The library gets the unrounded length: 13 when encrypting 13 bytes, though the result is 16
    // long.
    const auto len = static_cast<int32_t>(data.strlength);
    if (decrypt) {
        GOST_cbcdecrypt(data.strptr, out, len, reg, key.bytes());
    } else {
        std::memcpy(out, data.strptr, data.strlength);
        GOST_cbcencrypt(out, out, len, reg, key.bytes());
    }
    wipe(reg, sizeof reg);
    result->strlength = size;
    return kOk;
}

} // namespace

extern "C" APIRET kapril_blockencrypt(const kapril_host *host, ULONG argc,
                                      const RXSTRING *argv, PRXSTRING result) {
    return block_call(GOST_blockencrypt, host, argc, argv, result);
}

extern "C" APIRET kapril_blockdecrypt(const kapril_host *host, ULONG argc,
                                      const RXSTRING *argv, PRXSTRING result) {
    return block_call(GOST_blockdecrypt, host, argc, argv, result);
}

extern "C" APIRET kapril_cbcencrypt(const kapril_host *host, ULONG argc,
                                    const RXSTRING *argv, PRXSTRING result) {
    return cbc_call(false, host, argc, argv, result);
}

extern "C" APIRET kapril_cbcdecrypt(const kapril_host *host, ULONG argc,
                                    const RXSTRING *argv, PRXSTRING result) {
    return cbc_call(true, host, argc, argv, result);
}

extern "C" APIRET kapril_mac(const kapril_host *host, ULONG argc,
                             const RXSTRING *argv, PRXSTRING result) {
    // The length is read only once arguments_valid has passed, so a missing argument is not
    // touched. Empty data is refused too.
    if (!arguments_valid(argc, argv, 2) || !fits_int32(argv[0].strlength))
        return kBadCall;
    unsigned char *out = result_storage(host, result, kBlock);
    if (out == nullptr)
        return kBadCall;
    const KeyBlock key(argv[1]);
    GOST_mac(argv[0].strptr, static_cast<int32_t>(argv[0].strlength), out,
             key.bytes());
    result->strlength = kBlock;
    return kOk;
}
