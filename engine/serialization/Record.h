#pragma once
#include <string>

#include "serialization/Serializable.h"

namespace Engine {

// Authored configuration data with a stable id. One record is one shared object: everything
// that refers to the id gets the same instance from the RecordDatabase.
class Record : public Serializable {
public:
    const std::string& Id() const { return _id; }
    void SetId(std::string id) { _id = std::move(id); }

private:
    std::string _id;
};

}  // namespace Engine
