#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

struct CatalogFile {
    std::string path;  // relative to the content folder
    uint64_t size = 0;
    std::string sha256;  // lower-case hex
};

// content/catalog.json: every content file with its size and SHA-256, and the content keys
// that name groups of them.
//     {"files": {"scenes/Boot.json": {"size": 210, "sha256": "..."}},
//      "keys": {"Boot": ["scenes/Boot.json"], "start": ["templates/", "scenes/Boot.json"]}}
// A key entry ending in '/' stands for every file under that folder.
class ContentCatalog {
public:
    // Throws std::runtime_error on bad JSON, a bad entry or a path that leaves the content folder.
    static ContentCatalog Parse(std::string_view text);
    std::string ToText() const;

    void AddFile(CatalogFile file);
    void SetKey(const std::string& key, std::vector<std::string> entries);

    const CatalogFile* FindFile(const std::string& path) const;
    bool HasKey(const std::string& key) const { return _keys.count(key) != 0; }
    // The key's files, each once, in the order the key lists them. Throws std::out_of_range
    // for an unknown key and std::runtime_error for an entry that names no catalog file.
    std::vector<CatalogFile> FilesOf(const std::string& key) const;
    const std::vector<CatalogFile>& Files() const { return _files; }
    std::vector<std::string> Keys() const;
    bool Empty() const { return _files.empty() && _keys.empty(); }

private:
    std::vector<CatalogFile> _files;
    std::unordered_map<std::string, size_t> _fileIndex;
    std::vector<std::pair<std::string, std::vector<std::string>>> _keyList;
    std::unordered_map<std::string, size_t> _keys;
};

}  // namespace Engine
