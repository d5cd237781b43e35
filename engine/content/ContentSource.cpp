/*
 * Reads a content file from a local folder or an HTTP(S) server and hands its bytes to a caller's
 * sink piece by piece. The constructor settles which of the two it is from the URL's prefix, and
 * each fetch then branches on that choice. A fetch reports through its returned string: empty
 * means success, anything else is the reason it ended. The remote path runs one blocking curl
 * transfer whose callbacks share a small state on the stack, so cancellation and a refusing sink
 * can be told apart from network errors.
 */
#include "content/ContentSource.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace Engine {

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// "my%20file" becomes "my file"; a '%' with fewer than two characters after it, as in "100%", is
// copied unchanged.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            char hex[3] = {text[i + 1], text[i + 2], 0};
            char* end = nullptr;
            long value = std::strtol(hex, &end, 16);
            if (end == hex + 2) {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string PercentEncodePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes of 0x80 and above give a valid index into hex: 0xC3 becomes "%C3". A
    // '%' is escaped too, so a path that is already encoded would be encoded twice.
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// curl's own rule: its global set-up runs once per process, before any transfer.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    const ContentSource::Sink* sink;
    const std::atomic<bool>* cancel;
    bool sinkStopped = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if ((t->cancel && t->cancel->load()) || !(*t->sink)(data, bytes)) {
        // Also set on cancellation, which is why Fetch tests the cancel flag before this one.
        // Returning a count other than the one received makes curl abort the transfer.
        t->sinkStopped = true;
        return 0;
    }
    return bytes;
}

// curl calls this even while no data arrives, so a cancel is noticed during a connect or a stall,
// when OnData would not run. Nonzero aborts.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}

// Our own loopback addresses never go through a proxy set in the environment.
std::string NoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    // CURLOPT_NOPROXY overrides these variables, so their value has to be carried over. The first
    // one that is set and not empty wins.
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* value = std::getenv(name); value && *value) return list + "," + value;
    return list;
}

}  // namespace

ContentSource::ContentSource(std::string url) : _url(std::move(url)) {
    if (StartsWith(_url, "http://") || StartsWith(_url, "https://")) {
        _local = false;
        while (!_url.empty() && _url.back() == '/') _url.pop_back();
        return;
    }
    std::string path = _url;
    if (StartsWith(path, "file://")) {
        path = path.substr(7);
        // file://localhost/abs and file:///abs both name /abs.
        if (StartsWith(path, "localhost/")) path = path.substr(9);
        path = PercentDecode(path);
    }
    _folder = path;
}

std::string ContentSource::UrlOf(const std::string& relativePath) const {
    if (_local) return "file://" + (_folder / relativePath).string();
    return _url + "/" + PercentEncodePath(relativePath);
}

// The sink may already have received part of the file when this returns an error, so the caller
// must discard what it gathered.
std::string ContentSource::Fetch(const std::string& relativePath, const Sink& sink,
                                 const std::atomic<bool>* cancel) const {
    if (_local) {
        std::filesystem::path path = _folder / relativePath;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
        if (!file) return "cannot read " + path.string() + ": " + std::strerror(errno);
        char buffer[64 * 1024];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) {
            if (cancel && cancel->load()) return "canceled";
            if (!sink(buffer, n)) return "stopped";
        }
        // fread gives 0 both at the end and on a failure; only this check keeps a cut-off read
        // from passing as a complete file.
        if (std::ferror(file.get())) return "cannot read " + path.string();
        return {};
    }

    GlobalInit();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return "cannot start a download";
    Transfer transfer{&sink, cancel};
    std::string url = UrlOf(relativePath);
    std::string noProxy = NoProxyList();
    char errorText[CURL_ERROR_SIZE] = {0};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    // A server must not redirect a download to a local file or another protocol.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Without this, a 404 would count as success and its error page would reach the sink as
    // content.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 10L);
    // A stalled server ends the download instead of hanging it.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, _stallSeconds);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // curl leaves the progress callback uncalled unless this is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) return {};
    if (cancel && cancel->load()) return "canceled";
    if (transfer.sinkStopped) return "stopped";
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_HTTP_RETURNED_ERROR) return url + ": HTTP " + std::to_string(status);
    return url + ": " + (errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code)));
}

std::string ContentSource::FetchText(const std::string& relativePath, std::string& text,
                                     const std::atomic<bool>* cancel) const {
    text.clear();
    return Fetch(
        relativePath,
        [&text](const char* data, size_t size) {
            text.append(data, size);
            return true;
        },
        cancel);
}

}  // namespace Engine
