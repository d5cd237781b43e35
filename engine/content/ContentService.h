#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/ContentCatalog.h"
#include "content/ContentOperation.h"
#include "core/Application.h"
#include "core/Event.h"
#include "jobs/JobService.h"
#include "serialization/JsonFwd.h"
#include "serialization/RecordDatabase.h"
#include "serialization/SerializationError.h"
#include "serialization/TemplateRef.h"
#include "tasks/Task.h"

namespace Engine {

class DataFolder;
class GameObject;
class Scene;
struct PreparedTree;

// What a download, a cache clearing or a new configuration replaced.
struct ContentChange {
    bool everything = false;         // a new configuration: nothing loaded before still holds
    std::vector<std::string> files;  // content paths ("ui/Hud.css")
    bool Touches(const std::string& path) const;
    // Any file under the folder ("records/").
    bool TouchesFolder(const std::string& folder) const;
};

struct ContentSettings {
    std::filesystem::path contentRoot;  // the installed content (empty: DefaultContentRoot())
    std::string sourceUrl;              // downloads come from here (empty: file:// of contentRoot)
    std::filesystem::path dataDir;      // the player's data folder (empty: the DataFolder service's)
    long stallSeconds = 30;             // a remote fetch that receives nothing this long fails
};

// Every authored file is read here: scenes (scenes/<key>.json), object templates by asset id
// (templates/<id>.json), records (records/), UI documents and style sheets, animation clips;
// and downloads of content keys into a cache in the player's data folder (<dataDir>/ContentCache).
//
// A file is read from the cache when the cached copy matches the catalog's SHA-256, else from
// the installed content. Downloads check every file against the catalog and write it
// atomically; a failed download replaces nothing. Made on first use; it installs itself as
// the scene manager's content scene provider.
class ContentService : public Service {
public:
    explicit ContentService(Application& app);
    ~ContentService() override;

    // Settings apply to operations started afterwards; cached templates and records are dropped.
    void Configure(ContentSettings settings);
    const ContentSettings& Settings() const { return _settings; }
    std::filesystem::path CacheFolder() const;
    // The installed content: the "content" folder beside the executable, or (in a build tree,
    // whose executables sit in subfolders) beside one of its two nearest ancestors.
    static std::filesystem::path DefaultContentRoot();

    // Fires on the main thread once a download or a clearing has replaced files, and on
    // Configure; every cache of loaded content drops what it names. A listener must not
    // outlive the service (services made after it are destroyed before it).
    Event<const ContentChange&> contentChanged;

    // The catalog files are checked against: the source's (once a download succeeded, or a size
    // query found nothing to fetch), else the cached copy of the last download's, else the
    // installed one. The reference holds until
    // the next frame or Configure, whichever comes first.
    const ContentCatalog& Catalog();

    // A content file's bytes (main thread). Throws LoadError when neither a verified cached
    // copy nor the installed file exists, or the path leaves the content folder.
    std::string ReadFile(const std::string& relativePath);
    // Whether ReadFile would find the file (a safe path the catalog lists or that is installed).
    bool Exists(const std::string& relativePath);
    // The content files under folder ("records/") whose names end with extension, from the
    // catalog and the installed content, each once, sorted.
    std::vector<std::string> ListFiles(const std::string& folder, const std::string& extension);

    // The records under records/, loaded on first use (and again after a download replaced one
    // of their files). The reference holds until such a change or Configure; records already
    // handed out stay valid, as they are shared.
    RecordDatabase& Records();

    // Builds a template's tree under parent (local placement) or at the root of the active
    // scene; every object exists before the first Awake. Throws LoadError.
    GameObject* Instantiate(const std::string& assetId, GameObject* parent = nullptr);
    GameObject* Instantiate(const TemplateRef& ref, GameObject* parent = nullptr) {
        return Instantiate(ref.AssetId(), parent);
    }
    GameObject* InstantiateInScene(const std::string& assetId, Scene& scene);
    // Loads the templates not loaded yet ahead of their first Instantiate, parsing them side by
    // side on a few threads. One that cannot be read or parsed is left for Instantiate to report.
    void PrepareTemplates(const std::vector<std::string>& assetIds);
    // The awaitable form: already complete when it returns (faulted on a load error), so a
    // caller that awaits it goes on in the same step.
    Task<GameObject*> InstantiateAsync(const std::string& assetId, GameObject* parent = nullptr);
    Task<GameObject*> InstantiateAsync(const TemplateRef& ref, GameObject* parent = nullptr) {
        return InstantiateAsync(ref.AssetId(), parent);
    }

    // The content scene provider: fills scene from scenes/<key>.json.
    void BuildScene(const std::string& key, Scene& scene);

    // The bytes a download of key would fetch: files missing from the cache or stale. Fails
    // when the source cannot be reached or does not know the key.
    std::shared_ptr<ContentOperation> GetDownloadSize(const std::string& key);
    // Removes key's files from the cache; succeeds when none of them is left.
    std::shared_ptr<ContentOperation> ClearCache(const std::string& key);
    // Fetches key's missing and stale files into the cache.
    std::shared_ptr<ContentOperation> Download(const std::string& key);
    Task<bool> ClearCacheAsync(const std::string& key) { return ClearCache(key)->WhenDone(); }

    // Work queued, running, or finished but not yet delivered.
    bool Busy() const;

private:
    using Job = std::function<std::function<void()>()>;
    void Enqueue(const std::shared_ptr<ContentOperation>& op, Job job);
    // Parsed and prepared once; dropped when its file changes.
    std::shared_ptr<const PreparedTree> Template(const std::string& assetId);
    static std::string TemplateFile(const std::string& assetId) { return "templates/" + assetId + ".json"; }
    void ForgetLoadedContent(const ContentChange& change);

    Application& _app;
    DataFolder& _dataFolder;  // made before this service, so it ends after it
    ContentSettings _settings;
    mutable std::filesystem::path _dataDir;  // resolved on first use
    uint64_t _generation = 0;                // bumped by Configure: older work no longer informs the catalog
    // Downloads and cache clearings, off the frame thread.
    std::shared_ptr<JobQueue> _queue;
    std::vector<std::weak_ptr<ContentOperation>> _live;  // canceled at shutdown
    std::shared_ptr<const ContentCatalog> _sourceCatalog;  // fetched this run
    std::shared_ptr<const ContentCatalog> _knownCatalog;   // what Catalog() returns
    std::unordered_map<std::string, std::shared_ptr<const PreparedTree>> _templates;
    std::unique_ptr<RecordDatabase> _records;
};

}  // namespace Engine
