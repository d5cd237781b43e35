/*
 * Composes the what() text of both error types from their parts, and keeps the parts so callers
 * can read them separately. Empty parts are left out together with their separators.
 */
#include "serialization/SerializationError.h"

namespace Engine {

namespace {
std::string FieldMessage(const std::string& path, const std::string& problem) {
    return path.empty() ? problem : "field '" + path + "': " + problem;
}

std::string LoadMessage(const std::string& file, const std::string& subject, const std::string& field,
                        const std::string& problem) {
    // For example "a.json", "record 'pistol'" and "damage" give "a.json: record 'pistol', field
    // 'damage': " and then the problem.
    std::string text = file;
    if (!subject.empty()) text += (text.empty() ? "" : ": ") + subject;
    if (!field.empty()) text += (text.empty() ? "" : ", ") + std::string("field '") + field + "'";
    return text.empty() ? problem : text + ": " + problem;
}
std::string LineMessage(const std::string& file, int line, const std::string& problem) {
    // A line of 0 or less leaves the number out, so the message names just the file.
    std::string where = line > 0 ? file + ":" + std::to_string(line) : file;
    return where.empty() ? problem : where + ": " + problem;
}
}  // namespace

// The base class is initialised before the members, so the message is built while the parameters
// still hold their text; the moves come after. Both LoadError constructors rely on the same order.
SerializationError::SerializationError(std::string path, std::string problem)
    : std::runtime_error(FieldMessage(path, problem)), _path(std::move(path)), _problem(std::move(problem)) {}

LoadError::LoadError(std::string file, std::string subject, std::string field, std::string problem)
    : std::runtime_error(LoadMessage(file, subject, field, problem)),
      _file(std::move(file)),
      _subject(std::move(subject)),
      _field(std::move(field)),
      _problem(std::move(problem)) {}

LoadError::LoadError(std::string file, int line, std::string problem)
    : std::runtime_error(LineMessage(file, line, problem)), _file(std::move(file)), _line(line), _problem(std::move(problem)) {}

}  // namespace Engine
