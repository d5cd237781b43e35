#pragma once
#include <stdexcept>
#include <string>

namespace Engine {

// A value that does not fit the field it was read into. Path names the key, from the top of
// the document: "<SettingsData>k__BackingField.IsCloseSound", "levels[2].isOpen".
class SerializationError : public std::runtime_error {
public:
    SerializationError(std::string path, std::string problem);
    const std::string& Path() const { return _path; }
    const std::string& Problem() const { return _problem; }

private:
    std::string _path;
    std::string _problem;
};

// A content file that could not be loaded: the file, what in it (a record, an object and its
// component), the field and the problem, each also readable on its own.
//     "templates/Enemy.json: object 'Enemy', component 'CircleCollider2D', field 'radius': ..."
// A text file that is not JSON (a UI document, a style sheet) names the line instead:
//     "ui/Hud.xml:12: unknown element type <Nope>"
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string subject, std::string field, std::string problem);
    // line 0: the file as a whole.
    LoadError(std::string file, int line, std::string problem);
    const std::string& File() const { return _file; }
    const std::string& Subject() const { return _subject; }
    const std::string& Field() const { return _field; }
    int Line() const { return _line; }
    const std::string& Problem() const { return _problem; }

private:
    std::string _file;
    std::string _subject;
    std::string _field;
    int _line = 0;
    std::string _problem;
};

}  // namespace Engine
