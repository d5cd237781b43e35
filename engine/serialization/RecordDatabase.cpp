/*
 * Loads a batch of JSON documents into shared records in stages: create every record and claim its
 * id, check every document, apply every document, then publish. Fields that point at records are
 * resolved through StagedResolver, which sees the batch and the database together. The database's
 * own members are only read until the publishing loop, so a document rejected earlier leaves them
 * unchanged. LoadFolder just gathers texts for LoadDocuments, while Add puts a ready-made record
 * in directly. The id map, the file map and the order list must always describe the same set of
 * records.
 */
#include "serialization/RecordDatabase.h"

#include <algorithm>

#include "serialization/Json.h"
#include "serialization/SerializationError.h"
#include "serialization/TextFile.h"

namespace Engine {

namespace {

std::string Subject(const std::string& id) { return "record '" + id + "'"; }

// Sees the records staged by the load in progress as well as those already loaded.
class StagedResolver : public RecordResolver {
public:
    // Holds references only, so the database and the staged map must both outlive it.
    StagedResolver(const RecordDatabase& existing, const std::unordered_map<std::string, std::shared_ptr<Record>>& staged)
        : _existing(existing), _staged(staged) {}
    std::shared_ptr<Serializable> FindRecord(const std::string& id) const override {
        // An id is never in both maps, because LoadDocuments rejects one already in use; looking
        // in the staged map first decides nothing but speed.
        auto it = _staged.find(id);
        if (it != _staged.end()) return it->second;
        return _existing.Find(id);
    }

private:
    const RecordDatabase& _existing;
    const std::unordered_map<std::string, std::shared_ptr<Record>>& _staged;
};

// The document points into the caller's vector and the kind into the registry's table, so neither
// is owned here; the record is shared with stagedById.
struct Staged {
    const RecordDatabase::Document* document;
    Json json;
    const RecordRegistry::Kind* kind;
    std::shared_ptr<Record> record;
};

}  // namespace

void RecordDatabase::LoadFolder(const std::filesystem::path& folder, const std::string& label) {
    std::error_code ec;
    // A missing folder counts as one with no records, so the call returns without an error.
    if (!std::filesystem::is_directory(folder, ec)) return;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory iteration has no defined order. Sorting fixes the load order, and with it the
    // order All returns and which of two files sharing an id gets reported.
    std::sort(files.begin(), files.end());
    std::vector<Document> documents;
    for (const auto& path : files) {
        std::string relative = std::filesystem::relative(path, folder).generic_string();
        std::string name = label.empty() ? relative : label + "/" + relative;
        auto text = ReadTextFile(path);
        if (!text) throw LoadError(name, "", "", "cannot read the file");
        // Only the nearest folder counts: "weapons/rare/pistol.json" gets "rare". A file directly
        // in the root gets an empty type and has to name its own.
        std::string folderType = path.parent_path() == folder ? "" : path.parent_path().filename().string();
        documents.push_back({name, std::move(*text), folderType});
    }
    LoadDocuments(documents);
}

void RecordDatabase::LoadDocuments(const std::vector<Document>& documents) {
    std::vector<Staged> staged;
    std::unordered_map<std::string, std::shared_ptr<Record>> stagedById;
    std::unordered_map<std::string, std::string> stagedFile;

    // First every record exists, so references between them resolve in any file order.
    for (const Document& document : documents) {
        Json json = ParseJsonFile(document.text, document.file);
        if (!json.is_object()) throw LoadError(document.file, "", "", "a record file holds one JSON object");
        // The stem drops folders and the last extension, so "records/weapons/pistol.json" gives
        // "pistol" unless the document has an "id".
        std::string id = std::filesystem::path(document.file).stem().string();
        if (auto it = json.find("id"); it != json.end()) {
            if (!it->is_string() || it->get_ref<const std::string&>().empty())
                throw LoadError(document.file, "", "id", "expected a non-empty string, got " + JsonTypeName(*it));
            id = it->get<std::string>();
        }
        std::string typeName = document.folderType;
        if (auto it = json.find("type"); it != json.end()) {
            if (!it->is_string()) throw LoadError(document.file, Subject(id), "type", "expected a type name");
            typeName = it->get<std::string>();
        }
        if (typeName.empty()) throw LoadError(document.file, Subject(id), "type", "the record names no type");
        const RecordRegistry::Kind* kind = RecordRegistry::Find(typeName);
        if (!kind) throw LoadError(document.file, Subject(id), "type", "unknown type '" + typeName + "'");
        std::unique_ptr<Serializable> created = kind->create();
        // The registry also holds kinds that are not records. The cast is tested while the
        // unique_ptr still owns the object, so a rejected one is freed by the throw; ownership
        // moves to the shared_ptr only afterwards.
        auto* asRecord = dynamic_cast<Record*>(created.get());
        if (!asRecord) throw LoadError(document.file, Subject(id), "type", "type '" + typeName + "' is not a record");
        created.release();
        std::shared_ptr<Record> record(asRecord);
        record->SetId(id);
        const std::string* previous = nullptr;
        // _fileOf covers earlier loads and Add, stagedFile covers this batch. The message names
        // the earlier holder, which is "(added in code)" for a record from Add.
        if (auto it = _fileOf.find(id); it != _fileOf.end()) previous = &it->second;
        if (auto it = stagedFile.find(id); it != stagedFile.end()) previous = &it->second;
        if (previous) throw LoadError(document.file, Subject(id), "id", "the id is already used by " + *previous);
        stagedById.emplace(id, record);
        stagedFile.emplace(id, document.file);
        staged.push_back({&document, std::move(json), kind, std::move(record)});
    }

    StagedResolver resolver(*this, stagedById);
    ReadOptions options;
    options.records = &resolver;
    // The whole batch is checked before anything is applied, so a misfit in the third document
    // stops the load before the first record is filled. The catch adds the file and record that
    // the reader doesn't know.
    for (Staged& s : staged) {
        try {
            ReadState check(options, false);
            s.kind->read(s.json, *s.record, check);
        } catch (const SerializationError& e) {
            throw LoadError(s.document->file, Subject(s.record->Id()), e.Path(), e.Problem());
        }
    }
    for (Staged& s : staged) {
        ReadState apply(options, true);
        s.kind->read(s.json, *s.record, apply);
    }

    // Ids were proven unique above, so each emplace inserts. Appending in document order is what
    // gives All its load order.
    for (Staged& s : staged) {
        _byId.emplace(s.record->Id(), s.record);
        _fileOf.emplace(s.record->Id(), s.document->file);
        _order.push_back(s.record);
    }
}

void RecordDatabase::Add(std::shared_ptr<Record> record) {
    // The null test has to come first, since Id() dereferences the record.
    if (!record || record->Id().empty()) throw std::invalid_argument("a record needs an id");
    if (_byId.count(record->Id())) throw std::invalid_argument("the record id '" + record->Id() + "' is taken");
    _byId.emplace(record->Id(), record);
    _fileOf.emplace(record->Id(), "(added in code)");
    // The move comes last because the lines above still read the id through this pointer.
    _order.push_back(std::move(record));
}

std::shared_ptr<Record> RecordDatabase::Find(const std::string& id) const {
    auto it = _byId.find(id);
    return it == _byId.end() ? nullptr : it->second;
}

// All three go together: a leftover _fileOf entry would make a later load reject the id as used.
// Records that others still share stay alive, while a RecordRef to any other expires.
void RecordDatabase::Clear() {
    _byId.clear();
    _fileOf.clear();
    _order.clear();
}

}  // namespace Engine
