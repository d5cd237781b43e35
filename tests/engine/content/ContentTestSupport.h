/*
 * Gives content tests a source folder with a matching catalog, a bounded way to step frames until
 * a condition holds, and a loopback HTTP server for the folder. The server answers from its own
 * thread and shares the held paths, the request counts and the stop flag with the test thread
 * under one mutex. To catch a download half way, a test calls Hold before starting it, steps until
 * Requests shows that the path was asked for, checks the state, and then calls Release.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/ContentCatalog.h"
#include "content/Sha256.h"
#include "core/Application.h"
#include "engine/serialization/TestFiles.h"

namespace ContentTest {

// Writes files under root and a catalog.json listing them with the given keys.
inline void WriteContent(const std::filesystem::path& root, const std::map<std::string, std::string>& files,
                         const std::map<std::string, std::vector<std::string>>& keys) {
    Engine::ContentCatalog catalog;
    for (auto& [path, text] : files) {
        TestFiles::Write(root / path, text);
        // Size and digest come from the same text that was just written, so a fresh folder agrees
        // with its catalog. Tests produce a mismatch by overwriting a file afterwards.
        catalog.AddFile({path, text.size(), Engine::Sha256::HexOf(text)});
    }
    for (auto& [key, entries] : keys) catalog.SetKey(key, entries);
    TestFiles::Write(root / "catalog.json", catalog.ToText());
}

// Steps frames until done() holds. Downloads run on a worker thread, so each frame also
// gives it a moment; the bound keeps a broken download from hanging the suite.
inline bool StepUntil(Engine::Application& app, const std::function<bool()>& done, int maxFrames = 20000) {
    // With the default limit the sleeps alone add up to at least 20000 x 500 microseconds, or 10
    // seconds, before this gives up.
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        app.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // The last step may have met the condition, so it is checked once more.
    return done();
}

// A tiny HTTP/1.1 file server on 127.0.0.1 for one test: serves GET requests from a folder,
// one connection at a time, and can hold a file's response until the test lets it go. It
// stops by itself after a minute in case a test forgets it.
class HttpServer {
public:
    explicit HttpServer(std::filesystem::path root) : _root(std::move(root)) {
        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname reads the number back for Url.
        address.sin_port = 0;
        if (::bind(_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listen, 8) != 0)
            throw std::runtime_error("test server: cannot listen");
        socklen_t length = sizeof address;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        // The thread starts in the constructor body because Loop uses the mutex and the stop flag,
        // which are declared after _thread and would not exist yet in its initializer.
        _thread = std::thread([this] { Loop(); });
    }
    // The order matters: the flag is set under the mutex, the notify wakes a response waiting on a
    // held path, and the join ends the loop. Only then is the listening socket closed, so the
    // thread never polls a closed descriptor.
    ~HttpServer() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _released.notify_all();
        _thread.join();
        ::close(_listen);
    }
    // The thread keeps a pointer to this object, so it must not be duplicated.
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/content"; }

    // The response for this path (relative to the content folder) waits until Release.
    void Hold(const std::string& path) {
        std::lock_guard lock(_mutex);
        // This affects only requests that have not yet passed the wait in Serve, so call it before
        // the download starts.
        _held.insert(path);
    }
    void Release(const std::string& path) {
        {
            std::lock_guard lock(_mutex);
            _held.erase(path);
        }
        _released.notify_all();
    }
    // A request is counted before it waits on a hold, so a held one is already visible here. A
    // path never asked for gives 0, and the lookup adds an entry for it.
    int Requests(const std::string& path) {
        std::lock_guard lock(_mutex);
        return _requests[path];
    }

    // A port on which nothing listens.
    static int ClosedPort() {
        // The socket is bound to get a port number but never listens, and it is closed before the
        // number is returned.
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(s);
        return ntohs(address.sin_port);
    }

private:
    bool Stopping() {
        std::lock_guard lock(_mutex);
        return _stopping;
    }

    void Loop() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!Stopping() && std::chrono::steady_clock::now() < deadline) {
            pollfd p{_listen, POLLIN, 0};
            // The 20 ms timeout bounds how long an idle loop takes to notice the stop flag or the
            // deadline.
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(_listen, nullptr, nullptr);
            if (client < 0) continue;
            Serve(client);
            ::close(client);
        }
    }

    void Serve(int client) {
        std::string request;
        char buffer[4096];
        // Reads up to the blank line that ends the headers. The size limit and the 2 second wait
        // make the server drop a client that sends too much or goes silent.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        size_t start = request.find(' ');
        size_t end = request.find(' ', start + 1);
        if (start == std::string::npos || end == std::string::npos) return;
        // For "GET /content/a.json HTTP/1.1" the spaces are at 3 and 19, so 15 characters from
        // index 4 give "/content/a.json".
        std::string target = request.substr(start + 1, end - start - 1);
        const std::string prefix = "/content/";
        // "/content/a.json" becomes "a.json"; a target without the prefix becomes an empty path
        // and gets a 404.
        std::string path = target.rfind(prefix, 0) == 0 ? target.substr(prefix.size()) : "";
        {
            std::unique_lock lock(_mutex);
            ++_requests[path];
            // Waiting gives up the mutex, so the test can still call Release and Requests. On
            // shutdown the client is closed without an answer.
            _released.wait(lock, [&] { return _stopping || !_held.count(path); });
            if (_stopping) return;
        }
        std::string body;
        bool found = !path.empty() && path.find("..") == std::string::npos &&
                     std::filesystem::is_regular_file(_root / path);
        // The file is read after the hold ends, so the response carries what is on disk at that
        // moment.
        if (found) body = TestFiles::Read(_root / path);
        std::string head = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
        head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        SendAll(client, head + body);
    }

    static void SendAll(int client, const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a
            // connection closed by the client into an error return, where SIGPIPE would end the
            // whole test process.
            ssize_t n = ::send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    std::filesystem::path _root;
    int _listen = -1;
    int _port = 0;
    std::thread _thread;
    // Guards _held, _requests and _stopping. _port needs no lock, as it is set before the thread
    // starts and not changed afterwards.
    std::mutex _mutex;
    std::condition_variable _released;
    std::set<std::string> _held;
    std::map<std::string, int> _requests;
    bool _stopping = false;
};

}  // namespace ContentTest
