#pragma once
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "serialization/ReadState.h"
#include "serialization/Record.h"
#include "serialization/RecordRegistry.h"

namespace Engine {

// The loaded records, one shared object per id. A record file holds one JSON object:
//     {"id": "pistol", "type": "WeaponConfig", "damage": 12.5, "bullet": "bullet-small"}
// "type" names a registered kind (absent: the name of the file's folder); "id" defaults to the
// file name without ".json". Fields that point at records resolve to the shared instances, in
// whatever order the files come. Errors are LoadError naming the file, the record and the field.
class RecordDatabase : public RecordResolver {
public:
    struct Document {
        std::string file;        // for messages and the default id
        std::string text;
        std::string folderType;  // the kind to use when the record names none
    };

    // Every *.json under folder, recursively, in path order. label prefixes file names in errors.
    void LoadFolder(const std::filesystem::path& folder, const std::string& label = "records");
    // All or nothing: a failure in any document adds none of them.
    void LoadDocuments(const std::vector<Document>& documents);
    // Throws std::invalid_argument when the id is empty or taken.
    void Add(std::shared_ptr<Record> record);

    std::shared_ptr<Record> Find(const std::string& id) const;
    template <class T>
    std::shared_ptr<T> Get(const std::string& id) const {
        auto found = Find(id);
        if (!found) throw std::out_of_range("no record has the id '" + id + "'");
        auto typed = std::dynamic_pointer_cast<T>(found);
        if (!typed)
            throw std::out_of_range("record '" + id + "' is a " + RecordRegistry::DisplayName(typeid(*found)) +
                                    ", not a " + RecordRegistry::DisplayName(typeid(T)));
        return typed;
    }
    // The records of a kind, in load order.
    template <class T>
    std::vector<std::shared_ptr<T>> All() const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& record : _order)
            if (auto typed = std::dynamic_pointer_cast<T>(record)) out.push_back(std::move(typed));
        return out;
    }
    size_t Count() const { return _order.size(); }
    void Clear();

    std::shared_ptr<Serializable> FindRecord(const std::string& id) const override { return Find(id); }

private:
    std::unordered_map<std::string, std::shared_ptr<Record>> _byId;
    std::unordered_map<std::string, std::string> _fileOf;
    std::vector<std::shared_ptr<Record>> _order;
};

}  // namespace Engine
