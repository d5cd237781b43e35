#pragma once
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace Engine {

// Where content is downloaded from: "file:///abs/folder", a plain folder path, or
// "http://host[:port]/path" / "https://...". Fetching is blocking; run it off the main thread.
class ContentSource {
public:
    ContentSource() = default;
    explicit ContentSource(std::string url);

    // A remote fetch that receives nothing for this long fails ("stalled") instead of hanging.
    void SetStallSeconds(long seconds) { _stallSeconds = seconds > 0 ? seconds : 1; }

    const std::string& Url() const { return _url; }
    bool IsLocal() const { return _local; }
    const std::filesystem::path& Folder() const { return _folder; }
    // The address of a file under the source (its path is checked by the caller).
    std::string UrlOf(const std::string& relativePath) const;

    // Receives the bytes as they arrive; returning false stops the fetch.
    using Sink = std::function<bool(const char* data, size_t size)>;
    // Returns an empty string on success, else what went wrong. cancel (may be null) is polled.
    std::string Fetch(const std::string& relativePath, const Sink& sink, const std::atomic<bool>* cancel) const;
    std::string FetchText(const std::string& relativePath, std::string& text, const std::atomic<bool>* cancel) const;

private:
    std::string _url;
    bool _local = true;
    long _stallSeconds = 30;
    std::filesystem::path _folder;
};

}  // namespace Engine
