/*
 * Finds, reads, downloads and caches content files, and builds objects and scenes from them. Reads
 * prefer a cached copy that matches the catalog and fall back to the installed file. Slow work
 * runs as jobs on one queue; each job returns a second function that publishes its result on the
 * main thread, where the catalog, templates and records are changed. Whatever replaces files ends
 * in ForgetLoadedContent, which drops what was built from them and tells listeners. Configure
 * starts over with new settings and raises a generation number that keeps older jobs from
 * installing their catalog.
 */
#include "content/ContentService.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "content/ContentPath.h"
#include "content/ContentSource.h"
#include "content/DataFolder.h"
#include "content/ObjectTreeLoader.h"
#include "content/Sha256.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "serialization/SerializationError.h"
#include "serialization/TextFile.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// What a worker job hands to its completion. For a download, replaced lists the paths whose loaded
// forms must be forgotten.
struct Outcome {
    bool ok = false;
    std::string error;
    uint64_t bytes = 0;
    std::shared_ptr<const ContentCatalog> catalog;
    std::vector<std::string> replaced;
};

// Returns an empty string on success, else the problem. Parse errors begin with "catalog:", so the
// joined message reads "the content source's catalog: ...".
std::string FetchCatalog(const ContentSource& source, const std::atomic<bool>* cancel,
                         std::shared_ptr<const ContentCatalog>& out) {
    std::string text;
    std::string error = source.FetchText("catalog.json", text, cancel);
    if (!error.empty()) return "the content source cannot be reached: " + error;
    try {
        out = std::make_shared<const ContentCatalog>(ContentCatalog::Parse(text));
    } catch (const std::exception& e) {
        return std::string("the content source's ") + e.what();
    }
    return {};
}

// Present with the catalog's size and SHA-256.
bool IsFresh(const fs::path& cache, const CatalogFile& file) {
    fs::path path = cache / file.path;
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    // Comparing sizes first spares hashing a file that cannot match.
    if (ec || size != file.size) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!in) return false;
    Sha256 sha;
    char buffer[64 * 1024];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, in.get())) sha.Update(buffer, n);
    // fread returns 0 both at the end and on an error, so ferror must tell them apart before the
    // digest counts.
    return !std::ferror(in.get()) && sha.FinishHex() == file.sha256;
}

// The key's files that the cache lacks or holds stale.
std::string FilesToFetch(const ContentCatalog& catalog, const std::string& key, const fs::path& cache,
                         std::vector<CatalogFile>& needed, uint64_t& bytes) {
    std::vector<CatalogFile> files;
    try {
        files = catalog.FilesOf(key);
    } catch (const std::exception& e) {
        return e.what();
    }
    // Sums just the files that go into needed: with files of 210 and 500 bytes and the first one
    // fresh, bytes ends at 500.
    bytes = 0;
    for (CatalogFile& f : files) {
        if (IsFresh(cache, f)) continue;
        bytes += f.size;
        needed.push_back(std::move(f));
    }
    return {};
}

std::string TempNameFor(const fs::path& final) {
    // Only keeps temporary names apart, across threads and runs alike.
    static std::atomic<unsigned> counter{0};
    // Staying in the same folder keeps the later rename within one file system. In process 4321
    // the first name for Boot.json is "Boot.json.part-4321-0".
    fs::path temp = final;
    temp += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    return temp.string();
}

// Errors are ignored because the callers are already reporting another failure. Removing a file
// that is not there is no error.
void RemoveAll(const std::vector<std::pair<fs::path, fs::path>>& temps) {
    std::error_code ec;
    for (auto& [temp, final] : temps) fs::remove(temp, ec);
}

// Fetches every file into a temporary beside its place, checks size and SHA-256, and only when
// all of them passed renames them into place.
Outcome RunDownload(const ContentSource& source, const fs::path& cache, const std::string& key,
                    std::atomic<bool>& cancel, std::atomic<uint64_t>& done, std::atomic<uint64_t>& total) {
    Outcome out;
    out.error = FetchCatalog(source, &cancel, out.catalog);
    if (!out.error.empty()) return out;
    std::vector<CatalogFile> needed;
    uint64_t bytes = 0;
    out.error = FilesToFetch(*out.catalog, key, cache, needed, bytes);
    if (!out.error.empty()) return out;
    // Published before the first byte arrives, so progress has its denominator. It stays 0 when
    // the cache is already fresh.
    total = bytes;

    std::vector<std::pair<fs::path, fs::path>> temps;
    for (const CatalogFile& file : needed) {
        fs::path final = cache / file.path;
        std::error_code ec;
        fs::create_directories(final.parent_path(), ec);
        if (ec) {
            RemoveAll(temps);
            out.error = "cannot create " + final.parent_path().string() + ": " + ec.message();
            return out;
        }
        fs::path temp = TempNameFor(final);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(temp.c_str(), "wb"), std::fclose);
        if (!stream) {
            RemoveAll(temps);
            out.error = "cannot write " + temp.string();
            return out;
        }
        // Recorded once the file has been opened, so every failure from here on removes it along
        // with the earlier ones.
        temps.emplace_back(temp, final);
        Sha256 sha;
        uint64_t received = 0;
        bool tooLong = false;
        bool writeFailed = false;
        std::string error = source.Fetch(
            file.path,
            [&](const char* data, size_t size) {
                // Counted before writing, so the chunk that goes over the limit is not written:
                // for a 210-byte file, a chunk bringing the count to 300 stops the transfer.
                received += size;
                if (received > file.size) {
                    tooLong = true;
                    return false;
                }
                if (std::fwrite(data, 1, size, stream.get()) != size) {
                    writeFailed = true;
                    return false;
                }
                sha.Update(data, size);
                done += size;
                return true;
            },
            &cancel);
        // Closing flushes buffered data, so a full disk may show up only here, and it must happen
        // before the rename. release() keeps the unique_ptr from closing the stream again.
        bool closed = std::fclose(stream.release()) == 0;
        // The flags set in the callback know why it stopped the transfer, so their messages
        // replace the one from Fetch. The checks that follow run only while no error is known.
        if (tooLong) error = "it is longer than the catalog's " + std::to_string(file.size) + " bytes";
        if (writeFailed || !closed) error = "cannot write " + temp.string();
        if (error.empty() && received != file.size)
            error = "expected " + std::to_string(file.size) + " bytes, got " + std::to_string(received);
        if (error.empty() && sha.FinishHex() != file.sha256) error = "its SHA-256 does not match the catalog";
        if (!error.empty()) {
            RemoveAll(temps);
            out.error = "download of " + file.path + " failed: " + error;
            return out;
        }
    }
    for (size_t i = 0; i < temps.size(); ++i) {
        std::error_code ec;
        fs::rename(temps[i].first, temps[i].second, ec);
        if (ec) {
            // Entries before i have already been renamed, so only the temporaries from i onwards
            // are left to remove.
            RemoveAll({temps.begin() + static_cast<std::ptrdiff_t>(i), temps.end()});
            out.error = "cannot place " + temps[i].second.string() + ": " + ec.message();
            return out;
        }
    }
    // The cached files are checked against this copy in later runs, before the source is reached.
    try {
        // Written after the renames, so the cached catalog does not describe files that are not
        // yet in place.
        WriteFileAtomically(cache / "catalog.json", out.catalog->ToText());
    } catch (const std::exception& e) {
        out.error = e.what();
        return out;
    }
    out.ok = true;
    out.bytes = bytes;
    for (const CatalogFile& file : needed) out.replaced.push_back(file.path);
    return out;
}

// A walked file's content path. The walk names each file by appending to the folder it
// started from, so the path is read off the name; fs::relative asks the file system per file.
std::string ContentPathOf(const fs::path& file, const fs::path& walked, const std::string& folder,
                          const fs::path& root) {
    const std::string& name = file.native();
    const std::string& start = walked.native();
    // If the name does not start with the walked folder, the file system has to work out the
    // relative path.
    if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0)
        return fs::relative(file, root).generic_string();
    // The slashes must go, as joining a path that starts with one would discard the folder. With
    // "/c/records/" walked, "/c/records/items/a.json" leaves "items/a.json" and gives
    // "records/items/a.json".
    size_t tail = start.size();
    while (tail < name.size() && name[tail] == '/') ++tail;
    return (fs::path(folder) / name.substr(tail)).generic_string();
}

// Trees load the record database only when one of their fields names a record, so content
// without record references loads whatever the state of the records.
class LazyRecords : public RecordResolver {
public:
    // Takes a function instead of a database, because obtaining the reference is what triggers
    // loading.
    explicit LazyRecords(std::function<RecordDatabase&()> records) : _records(std::move(records)) {}
    std::shared_ptr<Serializable> FindRecord(const std::string& id) const override {
        return _records().FindRecord(id);
    }

private:
    std::function<RecordDatabase&()> _records;
};

}  // namespace

ContentService::ContentService(Application& app)
    : _app(app),
      _dataFolder(app.GetService<DataFolder>()),
      // One at a time, in the order asked for: a clearing asked before a download runs before it.
      _queue(app.GetService<JobService>().CreateQueue("content", QueueShutdown::DropPending)) {
    // Empty settings select the defaults, so the service is usable before anyone configures it.
    Configure({});
    app.Scenes().SetContentSceneProvider([this](const std::string& key, Scene& scene) { BuildScene(key, scene); });
}

ContentService::~ContentService() {
    // The provider captures this, so it must be gone before the service is.
    _app.Scenes().SetContentSceneProvider(nullptr);
    // A download nobody can receive any more stops; queued work is dropped.
    for (auto& weak : _live)
        if (auto op = weak.lock()) op->_cancel = true;
    // Closed after the cancel flags are set, so a running transfer has already been told to stop.
    _queue->Close();
}

bool ContentChange::Touches(const std::string& path) const {
    return everything || std::find(files.begin(), files.end(), path) != files.end();
}

// A plain prefix test, so folder needs its final slash: "records/" must not match
// "records2/a.json".
bool ContentChange::TouchesFolder(const std::string& folder) const {
    return everything || std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f.rfind(folder, 0) == 0; });
}

fs::path ContentService::DefaultContentRoot() {
    // Searches upwards from the program's folder. Without a base path from SDL it uses the
    // executable's link in /proc, and failing that the working directory.
    fs::path start;
    if (char* base = SDL_GetBasePath()) {
        start = base;
        SDL_free(base);
    } else {
        std::error_code ec;
        start = fs::read_symlink("/proc/self/exe", ec).parent_path();
        if (ec) start = fs::current_path(ec);
    }
    fs::path dir = fs::absolute(start).lexically_normal();
    // A path ending in a slash has no file name, and its parent is the same folder without the
    // slash. Without this step "/opt/app/bin/" would spend one of the three levels on itself.
    if (!dir.has_filename()) dir = dir.parent_path();
    // Looks at the start folder and two above it: from "/opt/app/bin" also "/opt/app" and "/opt".
    // The file system root is its own parent, which ends the search early.
    for (int level = 0; level < 3; ++level) {
        std::error_code ec;
        if (fs::is_regular_file(dir / "content" / "catalog.json", ec)) return dir / "content";
        if (!dir.has_parent_path() || dir.parent_path() == dir) break;
        dir = dir.parent_path();
    }
    // Nothing found: the message of the first failed read names where content was looked for.
    return fs::absolute(start) / "content";
}

void ContentService::Configure(ContentSettings settings) {
    if (settings.contentRoot.empty()) settings.contentRoot = DefaultContentRoot();
    // Without a source of its own, the service downloads from the installed content.
    if (settings.sourceUrl.empty()) settings.sourceUrl = "file://" + fs::absolute(settings.contentRoot).string();
    _settings = std::move(settings);
    _dataDir = _settings.dataDir;
    // Jobs remember the generation they were queued under. One that ends after this point sees a
    // different number and does not install its catalog.
    ++_generation;
    _sourceCatalog.reset();
    _knownCatalog.reset();
    _records.reset();
    ContentChange change;
    change.everything = true;
    // Comes after the settings and catalogs are replaced, so a listener that reloads at once reads
    // from the new place.
    ForgetLoadedContent(change);
}

fs::path ContentService::CacheFolder() const {
    // Resolved late: asking SDL for the player's folder creates it, which a run that never
    // touches the cache should not do.
    if (_dataDir.empty()) _dataDir = _dataFolder.Get();
    return _dataDir / "ContentCache";
}

const ContentCatalog& ContentService::Catalog() {
    // A catalog confirmed against the source wins, then the one saved in the cache, then the
    // installed one.
    if (_sourceCatalog) return *_sourceCatalog;
    if (!_knownCatalog) {
        // The cached catalog comes first because it describes the cached files. One that cannot be
        // parsed is logged, and the installed one is tried.
        for (const fs::path& path : {CacheFolder() / "catalog.json", _settings.contentRoot / "catalog.json"}) {
            auto text = ReadTextFile(path);
            if (!text) continue;
            try {
                _knownCatalog = std::make_shared<const ContentCatalog>(ContentCatalog::Parse(*text));
                break;
            } catch (const std::exception& e) {
                Log::Warning(path.string() + ": " + e.what());
            }
        }
        // An empty catalog is remembered as well, so the failed reads are not repeated on each
        // call until Configure resets it.
        if (!_knownCatalog) _knownCatalog = std::make_shared<const ContentCatalog>();
    }
    return *_knownCatalog;
}

std::string ContentService::ReadFile(const std::string& relativePath) {
    if (!IsSafeContentPath(relativePath))
        throw LoadError(relativePath, "", "", "the path leaves the content folder");
    if (const CatalogFile* entry = Catalog().FindFile(relativePath)) {
        fs::path cached = CacheFolder() / relativePath;
        std::error_code ec;
        if (fs::exists(cached, ec)) {
            auto bytes = ReadTextFile(cached);
            // The cheap size comparison comes before the hash. A cached copy that differs from the
            // catalog is passed over, not deleted.
            if (bytes && bytes->size() == entry->size && Sha256::HexOf(*bytes) == entry->sha256) return *bytes;
            Log::Warning("the cached " + relativePath + " does not match the catalog; using the installed file");
        }
    }
    if (auto installed = ReadTextFile(_settings.contentRoot / relativePath)) return *installed;
    throw LoadError(relativePath, "", "", "the file is neither in the content cache nor installed");
}

bool ContentService::Exists(const std::string& relativePath) {
    if (!IsSafeContentPath(relativePath)) return false;
    // A catalog entry is enough, without a look at the disk, so ReadFile may still throw for a
    // path that exists by this answer.
    if (Catalog().FindFile(relativePath)) return true;
    std::error_code ec;
    return fs::is_regular_file(_settings.contentRoot / relativePath, ec);
}

std::vector<std::string> ContentService::ListFiles(const std::string& folder, const std::string& extension) {
    auto wanted = [&](const std::string& path) {
        // The length test must come before the subtraction, which would wrap round for a path
        // shorter than the extension.
        return path.rfind(folder, 0) == 0 && path.size() >= extension.size() &&
               path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
    };
    std::vector<std::string> out;
    for (const CatalogFile& file : Catalog().Files())
        if (wanted(file.path)) out.push_back(file.path);
    // Installed files are walked too, because some may not be listed in the catalog. The
    // error-code forms make a failure to open or advance end the walk instead of throwing.
    std::error_code ec;
    const fs::path installed = _settings.contentRoot / folder;
    if (fs::is_directory(installed, ec)) {
        for (auto it = fs::recursive_directory_iterator(installed, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            std::string path = ContentPathOf(it->path(), installed, folder, _settings.contentRoot);
            if (wanted(path) && IsSafeContentPath(path)) out.push_back(std::move(path));
        }
    }
    // Many files are found both in the catalog and on disk. unique removes adjacent duplicates
    // only, so the sort must come first; it also gives callers a stable order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

RecordDatabase& ContentService::Records() {
    if (!_records) {
        std::vector<RecordDatabase::Document> documents;
        for (const std::string& file : ListFiles("records/", ".json")) {
            // For example, "records/items/sword.json" gets the folder type "items", and
            // "records/sword.json" gets none.
            fs::path path(file);
            // A record in a subfolder is of the kind its folder names, unless it says otherwise.
            std::string folderType = path.parent_path() == "records" ? "" : path.parent_path().filename().string();
            documents.push_back({file, ReadFile(file), folderType});
        }
        // Filled as a local and stored last: if a document fails to load, _records stays null and
        // the next call starts afresh.
        auto records = std::make_unique<RecordDatabase>();
        records->LoadDocuments(documents);
        _records = std::move(records);
    }
    return *_records;
}

// Returns shared ownership, so a caller's tree outlives its removal from the cache by
// ForgetLoadedContent.
std::shared_ptr<const PreparedTree> ContentService::Template(const std::string& assetId) {
    if (auto it = _templates.find(assetId); it != _templates.end()) return it->second;
    std::string file = TemplateFile(assetId);
    if (assetId.empty() || !IsSafeContentPath(file))
        throw LoadError(file, "", "", "'" + assetId + "' is not a template asset id");
    auto tree = ObjectTreeLoader::Prepare(std::make_shared<const Json>(ParseJsonFile(ReadFile(file), file)), file);
    // Reached only when reading, parsing and preparing all worked, so a failure is not cached and
    // the next call tries again.
    _templates.emplace(assetId, tree);
    return tree;
}

// Fills the template cache ahead of use. Files are read here on the calling thread, parsed by it
// and any helpers together, and then prepared here again, so _templates is not touched by a
// worker.
void ContentService::PrepareTemplates(const std::vector<std::string>& assetIds) {
    struct Pending {
        std::string assetId;
        std::string text;
        std::shared_ptr<const Json> document;
    };
    // Shared with the parallel queue's jobs: a job that starts only after the frame thread has
    // parsed everything still finds its state alive, and nothing left to claim.
    struct Batch {
        std::vector<Pending> pending;
        // next hands out work and done counts what is finished. They differ while a file is being
        // parsed, which is why the wait below looks at done.
        std::atomic<size_t> next{0};
        std::atomic<size_t> done{0};
        void Parse() {
            // fetch_add gives each thread a different index, so no two parse the same file. With
            // 10 files, the thread that draws 10 leaves. The vector must not change size once
            // helpers are posted.
            for (size_t i; (i = next.fetch_add(1)) < pending.size();) {
                try {
                    pending[i].document = std::make_shared<const Json>(ParseJson(pending[i].text));
                } catch (const std::exception&) {
                }
                // Counted after a failed parse too, or the waiting thread would never reach the
                // total. The document then stays null and is skipped later.
                done.fetch_add(1);
                done.notify_all();
            }
        }
    };
    auto batch = std::make_shared<Batch>();
    std::vector<Pending>& pending = batch->pending;
    for (const std::string& assetId : assetIds) {
        if (_templates.count(assetId)) continue;
        // An id listed twice is read and parsed once.
        if (std::any_of(pending.begin(), pending.end(), [&](const Pending& p) { return p.assetId == assetId; }))
            continue;
        if (assetId.empty()) continue;
        // A file that cannot be read or parsed stays unloaded: Instantiate meets it again and throws.
        try {
            pending.push_back({assetId, ReadFile(TemplateFile(assetId)), nullptr});
        } catch (const std::exception&) {
        }
    }
    // The frame thread parses too and then waits only for the files a helper has claimed, so a
    // parallel queue busy with other work never holds the load up.
    if (pending.size() >= 8) {
        JobQueue& parallel = _app.GetService<JobService>().Parallel();
        // Roughly one helper per four files, at most seven: 8 files get 2, and 40 files get 7
        // instead of 10. Each job holds the batch by shared pointer.
        for (size_t t = 0; t < std::min<size_t>(pending.size() / 4, 7); ++t) parallel.Post([batch](Engine::Job&) { batch->Parse(); });
    }
    batch->Parse();
    // wait returns once done differs from the value just read, so a file finished between the load
    // and the wait is not missed. Seeing the full count also makes the helpers' documents visible
    // to this thread.
    for (size_t seen; (seen = batch->done.load()) < pending.size();) batch->done.wait(seen);
    for (Pending& p : pending) {
        if (!p.document) continue;
        try {
            _templates.emplace(p.assetId, ObjectTreeLoader::Prepare(std::move(p.document), TemplateFile(p.assetId)));
        } catch (const std::exception&) {
            // Left unloaded: Instantiate prepares it again and throws the problem to its caller.
        }
    }
}

GameObject* ContentService::Instantiate(const std::string& assetId, GameObject* parent) {
    Scene& scene = parent ? *parent->GetScene() : _app.Scenes().ActiveScene();
    // The local shared pointer keeps the tree alive during instantiation, even if the cache entry
    // is dropped meanwhile.
    std::shared_ptr<const PreparedTree> tree = Template(assetId);
    LazyRecords records([this]() -> RecordDatabase& { return Records(); });
    return ObjectTreeLoader::Instantiate(*tree, scene, parent, &records);
}

GameObject* ContentService::InstantiateInScene(const std::string& assetId, Scene& scene) {
    // Differs from Instantiate in taking the scene from the caller instead of from a parent or the
    // active scene.
    std::shared_ptr<const PreparedTree> tree = Template(assetId);
    LazyRecords records([this]() -> RecordDatabase& { return Records(); });
    return ObjectTreeLoader::Instantiate(*tree, scene, nullptr, &records);
}

// Does all its work before returning, so the task is already finished. A failure is carried in the
// task and not thrown at the call.
Task<GameObject*> ContentService::InstantiateAsync(const std::string& assetId, GameObject* parent) {
    try {
        return Task<GameObject*>::FromResult(Instantiate(assetId, parent));
    } catch (...) {
        return Task<GameObject*>::FromException(std::current_exception());
    }
}

void ContentService::BuildScene(const std::string& key, Scene& scene) {
    std::string file = "scenes/" + key + ".json";
    if (key.empty() || !IsSafeContentPath(file)) throw LoadError(file, "", "", "'" + key + "' is not a scene key");
    // Scene documents are parsed afresh on each build, unlike templates, so ForgetLoadedContent
    // has no scenes to drop.
    Json document = ParseJsonFile(ReadFile(file), file);
    LazyRecords records([this]() -> RecordDatabase& { return Records(); });
    ObjectTreeLoader::BuildScene(document, file, scene, &records);
}

// Runs job on the queue's worker, then the function it returned on the main thread. Code that
// touches the service's state belongs in that returned function.
void ContentService::Enqueue(const std::shared_ptr<ContentOperation>& op, Job job) {
    std::erase_if(_live, [](auto& weak) { return weak.expired(); });
    // Held weakly, so the list lets the destructor cancel running work without keeping finished
    // operations alive.
    _live.push_back(op);
    // The slot both steps share: the worker stores the completion here and the second step calls
    // it. It is empty until the job has run.
    auto done = std::make_shared<std::function<void()>>();
    _queue->Post([job = std::move(job), done](Engine::Job&) { *done = job(); },
                 [done] {
                     if (*done) (*done)();
                 });
}

std::shared_ptr<ContentOperation> ContentService::GetDownloadSize(const std::string& key) {
    auto op = std::make_shared<ContentOperation>(ContentOperation::Kind::DownloadSize, key);
    // Source and cache path are copied into the job, so the worker does not read _settings or
    // _dataDir, which Configure may replace meanwhile.
    ContentSource source(_settings.sourceUrl);
    source.SetStallSeconds(_settings.stallSeconds);
    fs::path cache = CacheFolder();
    Enqueue(op, [this, source, cache, key, op, generation = _generation]() -> std::function<void()> {
        Outcome out;
        out.error = FetchCatalog(source, &op->_cancel, out.catalog);
        std::vector<CatalogFile> needed;
        if (out.error.empty()) out.error = FilesToFetch(*out.catalog, key, cache, needed, out.bytes);
        out.ok = out.error.empty();
        // From here on the code runs on the main thread, where _sourceCatalog and _generation may
        // be used.
        return [this, op, out, generation] {
            // The cache is checked against the catalog it was filled from until a download
            // brings it up to the source's: adopting a newer catalog before that would turn the
            // cached files away, and a download that then fails would leave the installed
            // content in their place.
            if (out.ok && out.bytes == 0 && generation == _generation) _sourceCatalog = out.catalog;
            op->Complete(out.ok, out.error, out.ok ? out.bytes : 0);
        };
    });
    return op;
}

std::shared_ptr<ContentOperation> ContentService::ClearCache(const std::string& key) {
    auto op = std::make_shared<ContentOperation>(ContentOperation::Kind::ClearCache, key);
    fs::path cache = CacheFolder();
    std::string error;
    std::vector<CatalogFile> files;
    try {
        // Resolved now, against the catalog in use at the time of the call. An unknown key is
        // carried into the job, so it is reported through the operation like other failures.
        files = Catalog().FilesOf(key);
    } catch (const std::exception& e) {
        error = e.what();
    }
    Enqueue(op, [this, cache, files, error, op]() -> std::function<void()> {
        std::string problem = error;
        for (const CatalogFile& f : files) {
            if (!problem.empty()) break;
            std::error_code ec;
            // Removing a file that was never cached is no error. A real failure ends the loop on
            // its next turn and becomes the operation's message.
            fs::remove(cache / f.path, ec);
            if (ec) problem = "cannot remove the cached " + f.path + ": " + ec.message();
        }
        ContentChange change;
        for (const CatalogFile& f : files) change.files.push_back(f.path);
        return [this, op, problem, change] {
            // Forgetting comes before completion, so a callback that reloads content does not get
            // the old templates or records.
            ForgetLoadedContent(change);
            op->Complete(problem.empty(), problem, 0);
        };
    });
    return op;
}

std::shared_ptr<ContentOperation> ContentService::Download(const std::string& key) {
    auto op = std::make_shared<ContentOperation>(ContentOperation::Kind::Download, key);
    ContentSource source(_settings.sourceUrl);
    source.SetStallSeconds(_settings.stallSeconds);
    fs::path cache = CacheFolder();
    Enqueue(op, [this, source, cache, key, op, generation = _generation]() -> std::function<void()> {
        // The worker writes progress straight into the operation's atomics, which the main thread
        // may read at any moment. The job's shared pointer keeps the operation alive even if the
        // caller lets go of it.
        Outcome out = RunDownload(source, cache, key, op->_cancel, op->_bytesDone, op->_bytesTotal);
        return [this, op, out, generation] {
            if (out.ok) {
                if (generation == _generation) _sourceCatalog = out.catalog;
                ContentChange change;
                change.files = out.replaced;
                // Only the files actually fetched count as changed, so templates from files that
                // were already fresh stay loaded.
                ForgetLoadedContent(change);
            }
            std::string error = out.error;
            // Release cancels the transfer, so its own reason replaces the error that the
            // interrupted fetch produced.
            if (!out.ok && op->IsReleased()) error = "the download was released before it finished";
            op->Complete(out.ok, error, out.bytes);
        };
    });
    return op;
}

bool ContentService::Busy() const { return _queue->Busy(); }

// Drops just the templates whose file changed, but the whole record database if any file under
// "records/" did. Listeners are called last, so whatever they load is built from the new files.
void ContentService::ForgetLoadedContent(const ContentChange& change) {
    std::erase_if(_templates, [&](const auto& entry) { return change.Touches(TemplateFile(entry.first)); });
    if (change.TouchesFolder("records/")) _records.reset();
    contentChanged.Invoke(change);
}

}  // namespace Engine
