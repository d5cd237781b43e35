/*
 * Reads whole files as raw bytes, and replaces files by writing a temporary one and renaming it
 * over the target. A failed read comes back as an empty optional, while a failed write throws
 * after removing its temporary file.
 */
#include "serialization/TextFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!in) return std::nullopt;
    std::string text;
    struct stat info {};
    // The size is just a hint for reserving memory. The loop reads until fread returns 0, so a
    // file that grows meanwhile still fits.
    if (::fstat(::fileno(in.get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        text.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, in.get())) text.append(buffer, n);
    // fread returns 0 both at the end and on an error; this test keeps a partly read text from
    // being returned as whole.
    if (std::ferror(in.get())) return std::nullopt;
    return text;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // Only keeps temporary names apart, across threads and runs alike.
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw std::runtime_error("cannot create folder " + path.parent_path().string() + ": " + ec.message());
    // Unique per process and call, so two writers never share a temporary file.
    std::filesystem::path temp = path;
    // "Hud.xml" becomes something like "Hud.xml.tmp-4711-0". Staying in the target's folder keeps
    // the rename within one file system.
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    {
        std::FILE* file = std::fopen(temp.c_str(), "wb");
        if (!file) throw std::runtime_error("cannot write " + temp.string() + ": " + std::strerror(errno));
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // Each call stands before "&& ok" so that it runs even after a failure; otherwise the file
        // could stay open. The flush hands the bytes to the system, then fsync pushes them to
        // storage before the rename exposes them.
        ok = std::fflush(file) == 0 && ok;
        ok = ::fsync(::fileno(file)) == 0 && ok;
        ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            std::filesystem::remove(temp, ec);
            throw std::runtime_error("cannot write " + temp.string());
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // A second error code keeps the rename's error intact for the message.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw std::runtime_error("cannot replace " + path.string() + ": " + ec.message());
    }
}

}  // namespace Engine
