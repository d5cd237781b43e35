#pragma once
#include <cstddef>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace Engine {

// Incremental SHA-256, lower-case hex digests.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const void* data, size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // Ends this digest; the object starts over afterwards.
    std::string FinishHex();

    static std::string HexOf(std::string_view bytes);

private:
    evp_md_ctx_st* _context;
};

}  // namespace Engine
