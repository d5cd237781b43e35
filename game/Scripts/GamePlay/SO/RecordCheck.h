#pragma once
#include <string>

#include "serialization/Record.h"

namespace Gameplay::SO {

// Checks one loaded record; a fault throws Engine::LoadError naming the record and the field
// ("record 'Level1Waves', field 'waves[2].waterLevelInfo.animTime': must be positive").
class RecordCheck {
public:
    explicit RecordCheck(const Engine::Record& record, std::string file = {})
        : _subject("record '" + record.Id() + "'"), _file(std::move(file)) {}

    void Require(bool ok, const std::string& field, const std::string& problem) const {
        if (!ok) Fail(field, problem);
    }
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;

    static std::string Item(const std::string& list, size_t index) {
        return list + "[" + std::to_string(index) + "]";
    }

private:
    std::string _subject;
    std::string _file;
};

}  // namespace Gameplay::SO
