#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "serialization/SerializationError.h"
#include "ui/StyleTypes.h"

namespace Engine::UI {

// Pseudo-classes an element can be in; a selector asks for a set of them.
enum PseudoState : uint8_t {
    PseudoNone = 0,
    PseudoHover = 1 << 0,
    PseudoActive = 1 << 1,
    PseudoDisabled = 1 << 2,
    PseudoChecked = 1 << 3,
    PseudoFocus = 1 << 4,
};

// A style sheet that cannot be read: the message starts with "file:line:".
class StyleSheetError : public LoadError {
public:
    using LoadError::LoadError;
};

// One compound selector: Type#name.class1.class2:hover
struct CompoundSelector {
    std::string type;  // empty: any type
    std::string name;
    std::vector<std::string> classes;
    uint8_t pseudo = PseudoNone;
    bool root = false;  // :root
};

enum class Combinator : uint8_t { Descendant, Child };

struct Selector {
    std::vector<CompoundSelector> parts;     // left to right
    std::vector<Combinator> combinators;     // combinators[i] joins parts[i] and parts[i + 1]
    int specificity = 0;                     // names * 10000 + (classes + pseudo) * 100 + types
    std::string text;
};

struct StyleRule {
    std::vector<Selector> selectors;
    std::vector<StyleDeclaration> declarations;
    CustomProperties custom;                                          // --name: value
    std::vector<std::pair<std::string, std::string>> varDeclarations;  // resolved when applied
    int line = 0;
};

// A parsed .css file of the UI's style-sheet subset. Immutable once parsed; shared by documents.
class StyleSheet {
public:
    // Throws StyleSheetError naming sourceName and the line. Unknown properties are only logged.
    static std::shared_ptr<StyleSheet> Parse(const std::string& text, const std::string& sourceName = "<inline>");

    const std::string& SourceName() const { return _source; }
    const std::vector<StyleRule>& Rules() const { return _rules; }

    // Candidate (rule, selector) pairs are bucketed by the rightmost compound's most telling part.
    struct Entry {
        uint32_t rule;
        uint32_t selector;
    };
    const std::vector<Entry>* ByName(const std::string& name) const { return Find(_byName, name); }
    const std::vector<Entry>* ByClass(const std::string& cls) const { return Find(_byClass, cls); }
    const std::vector<Entry>* ByType(const std::string& type) const { return Find(_byType, type); }
    const std::vector<Entry>& Universal() const { return _universal; }

    // Whether a selector has a pseudo-class left of its last compound ("a:hover b"): only then
    // can a pointer state change restyle an element's descendants.
    bool HasPseudoInAncestors() const { return _pseudoInAncestors; }

private:
    using Buckets = std::unordered_map<std::string, std::vector<Entry>>;
    static const std::vector<Entry>* Find(const Buckets& b, const std::string& key) {
        auto it = b.find(key);
        return it == b.end() ? nullptr : &it->second;
    }
    void Index();

    std::string _source;
    std::vector<StyleRule> _rules;
    Buckets _byName, _byClass, _byType;
    std::vector<Entry> _universal;
    bool _pseudoInAncestors = false;
};

// Parses one selector ("Button.primary > Label:hover"); throws std::invalid_argument.
Selector ParseSelector(const std::string& text);

}  // namespace Engine::UI
