/*
 * Turns catalog text into a checked in-memory index and back, and resolves a content key to the
 * files it stands for. Files and keys each sit in a vector that keeps insertion order, beside a
 * map from name to position in that vector. Parse checks each entry and adds it through AddFile
 * and SetKey, which keep vector and map in step. A key may name a file the catalog lacks; that
 * comes to light in FilesOf, not in Parse.
 */
#include "content/ContentCatalog.h"

#include <stdexcept>
#include <unordered_set>

#include "content/ContentPath.h"
#include "serialization/Json.h"
#include "serialization/SerializationError.h"

namespace Engine {

namespace {
// A SHA-256 is 32 bytes, hence 64 hex digits. Upper-case digits are refused, so Parse lowers them
// first.
bool IsHexDigest(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
}  // namespace

ContentCatalog ContentCatalog::Parse(std::string_view text) {
    Json json;
    try {
        json = ParseJson(text);
    } catch (const SerializationError& e) {
        throw std::runtime_error("catalog: " + e.Problem());
    }
    if (!json.is_object()) throw std::runtime_error("catalog: expected an object");
    ContentCatalog catalog;
    if (auto files = json.find("files"); files != json.end()) {
        if (!files->is_object()) throw std::runtime_error("catalog: \"files\" must be an object");
        for (auto it = files->begin(); it != files->end(); ++it) {
            const std::string& path = it.key();
            const Json& entry = *it;
            if (!IsSafeContentPath(path)) throw std::runtime_error("catalog: unsafe file path \"" + path + "\"");
            auto size = entry.find("size");
            auto sha = entry.find("sha256");
            // The tests run left to right, so size and sha are dereferenced only once they are
            // known not to be end(). A negative or fractional size is refused too.
            if (!entry.is_object() || size == entry.end() || !size->is_number_unsigned() || sha == entry.end() ||
                !sha->is_string())
                throw std::runtime_error("catalog: file \"" + path + "\" needs a size and a sha256");
            std::string digest = sha->get<std::string>();
            // Digests are later compared as plain strings with computed lower-case ones, so the
            // case must be settled here.
            for (char& c : digest)
                if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
            if (!IsHexDigest(digest)) throw std::runtime_error("catalog: file \"" + path + "\" has a bad sha256");
            catalog.AddFile({path, size->get<uint64_t>(), digest});
        }
    }
    if (auto keys = json.find("keys"); keys != json.end()) {
        if (!keys->is_object()) throw std::runtime_error("catalog: \"keys\" must be an object");
        for (auto it = keys->begin(); it != keys->end(); ++it) {
            if (!it->is_array()) throw std::runtime_error("catalog: key \"" + it.key() + "\" must list files");
            std::vector<std::string> entries;
            for (const Json& e : *it) {
                if (!e.is_string()) throw std::runtime_error("catalog: key \"" + it.key() + "\" must list files");
                std::string entry = e.get<std::string>();
                // The path check refuses the empty segment after a final slash, so "templates/" is
                // checked as "templates". A lone "/" becomes empty and is refused. The stored
                // entry keeps its slash, which marks it as a folder.
                std::string_view checked = entry;
                if (!checked.empty() && checked.back() == '/') checked.remove_suffix(1);
                if (!IsSafeContentPath(checked))
                    throw std::runtime_error("catalog: key \"" + it.key() + "\" has an unsafe path \"" + entry + "\"");
                entries.push_back(std::move(entry));
            }
            catalog.SetKey(it.key(), std::move(entries));
        }
    }
    return catalog;
}

std::string ContentCatalog::ToText() const {
    Json json = Json::object();
    Json files = Json::object();
    for (const CatalogFile& f : _files) {
        Json entry = Json::object();
        entry["size"] = f.size;
        entry["sha256"] = f.sha256;
        files[f.path] = std::move(entry);
    }
    json["files"] = std::move(files);
    Json keys = Json::object();
    for (const auto& [key, entries] : _keyList) keys[key] = entries;
    json["keys"] = std::move(keys);
    return json.dump(2) + "\n";
}

void ContentCatalog::AddFile(CatalogFile file) {
    auto it = _fileIndex.find(file.path);
    if (it != _fileIndex.end()) {
        // Replacing in place keeps the position, so the index needs no change.
        _files[it->second] = std::move(file);
        return;
    }
    // The index entry goes in first: it needs file.path before the move, and the current size is
    // the position push_back will fill.
    _fileIndex.emplace(file.path, _files.size());
    _files.push_back(std::move(file));
}

void ContentCatalog::SetKey(const std::string& key, std::vector<std::string> entries) {
    auto it = _keys.find(key);
    if (it != _keys.end()) {
        _keyList[it->second].second = std::move(entries);
        return;
    }
    _keys.emplace(key, _keyList.size());
    _keyList.emplace_back(key, std::move(entries));
}

// The pointer leads into _files, so a later AddFile that grows the vector makes it dangle.
const CatalogFile* ContentCatalog::FindFile(const std::string& path) const {
    auto it = _fileIndex.find(path);
    return it == _fileIndex.end() ? nullptr : &_files[it->second];
}

std::vector<CatalogFile> ContentCatalog::FilesOf(const std::string& key) const {
    auto it = _keys.find(key);
    if (it == _keys.end()) throw std::out_of_range("unknown content key \"" + key + "\"");
    std::vector<CatalogFile> out;
    // Guards against overlap: with the entries "scenes/" and "scenes/Boot.json", the second finds
    // Boot already taken and adds nothing.
    std::unordered_set<std::string> seen;
    for (const std::string& entry : _keyList[it->second].second) {
        if (!entry.empty() && entry.back() == '/') {
            // The slash is part of the compared prefix, so "templates/" does not match
            // "templates2/A.json". A folder without files adds nothing and is no error, unlike a
            // missing single file.
            for (const CatalogFile& f : _files)
                if (f.path.compare(0, entry.size(), entry) == 0 && seen.insert(f.path).second) out.push_back(f);
            continue;
        }
        const CatalogFile* f = FindFile(entry);
        if (!f) throw std::runtime_error("content key \"" + key + "\" names \"" + entry + "\", which the catalog lacks");
        if (seen.insert(f->path).second) out.push_back(*f);
    }
    return out;
}

std::vector<std::string> ContentCatalog::Keys() const {
    std::vector<std::string> out;
    for (const auto& entry : _keyList) out.push_back(entry.first);
    return out;
}

}  // namespace Engine
