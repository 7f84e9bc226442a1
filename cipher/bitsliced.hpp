// The portable kernel's bit-sliced path: 64 blocks under one key at once.
#pragma once

#include "gost_core.hpp"

namespace velmoran::portable {

// Number of blocks crypt_sliced takes.
constexpr int kSlicedBlocks = 64;

// Encrypts (or decrypts) the 64 blocks at in into out (in may equal out).
void crypt_sliced(const unsigned char *in, unsigned char *out, const Key &key,
                  bool decrypt);

} // namespace velmoran::portable
