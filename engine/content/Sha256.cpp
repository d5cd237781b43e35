/*
 * Wraps one OpenSSL digest context, which the object owns. The constructor starts a SHA-256
 * digest, Update feeds it, and FinishHex ends it and starts the next, so one object can hash
 * several inputs in turn.
 */
#include "content/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Engine {

Sha256::Sha256() : _context(EVP_MD_CTX_new()) {
    if (!_context || EVP_DigestInit_ex(_context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() { EVP_MD_CTX_free(_context); }

void Sha256::Update(const void* data, size_t size) {
    if (size > 0) EVP_DigestUpdate(_context, data, size);
}

std::string Sha256::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(_context, digest, &length);
    EVP_DigestInit_ex(_context, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3f gives '3', then 'f'.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string Sha256::HexOf(std::string_view bytes) {
    Sha256 sha;
    sha.Update(bytes);
    return sha.FinishHex();
}

}  // namespace Engine
