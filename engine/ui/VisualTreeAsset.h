#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "serialization/SerializationError.h"
#include "ui/ElementFactory.h"
#include "ui/StyleSheet.h"

namespace Engine::UI {

class TemplateContainer;

// A UI document that cannot be read: the message starts with "file:line:".
class UIDocumentError : public LoadError {
public:
    using LoadError::LoadError;
};

// A parsed UI document (XML): a template of elements that can be cloned into trees any number of
// times. The root tag's name is free; inside it:
//   <Style src="hud.css"/>                 a style sheet for the clone (path relative to the document)
//   <Template name="Card" src="card.xml"/> another document, placed with <Instance template="Card"/>
//   <VisualElement name=".." class="a b" style="width: 10px" picking-mode="Ignore" enabled="false">
//   <Label text=".."/> <Button text=".."/> <Image sprite=".."/> <Toggle label=".." value="true"/>
//   and every registered custom type by its tag, with its typed attributes.
//
// Elements nest at most kMaxDepth levels, templates included: the trees they make are walked
// recursively.
class VisualTreeAsset {
public:
    static constexpr int kMaxDepth = 256;

    // Throw UIDocumentError (bad XML, unknown tags, bad attribute values, missing files, too
    // deep). Load reads a content file ("ui/Hud.xml") through the current application's UIAssets,
    // uncached; a document's <Style> and <Template> paths are looked up from baseFolder, the
    // content folder of the document.
    static std::shared_ptr<VisualTreeAsset> Load(const std::string& path);
    static std::shared_ptr<VisualTreeAsset> Parse(const std::string& xml, const std::string& sourceName = "<inline>",
                                                  const std::string& baseFolder = "");

    // A new TemplateContainer holding a fresh copy of the elements and the style sheets.
    std::shared_ptr<TemplateContainer> CloneTree() const;
    // Appends a fresh copy of the elements to target and gives target the style sheets.
    void CloneTree(VisualElement& target) const;

    const std::string& SourceName() const { return _source; }
    const std::vector<std::shared_ptr<const StyleSheet>>& StyleSheets() const { return _sheets; }

private:
    struct Node {
        const ElementTypeInfo* type = nullptr;
        std::shared_ptr<const VisualTreeAsset> instanceOf;
        std::string name;
        std::vector<std::string> classes;
        std::string style;
        bool hasPicking = false;
        PickingMode picking = PickingMode::Position;
        int enabled = -1;
        std::vector<std::pair<const AttributeDescriptor*, AttributeValue>> attributes;  // in apply order
        std::vector<std::shared_ptr<const StyleSheet>> sheets;
        std::vector<Node> children;
    };
    friend class VisualTreeParser;
    std::shared_ptr<VisualElement> Build(const Node& node) const;

    std::string _source;
    std::vector<std::shared_ptr<const StyleSheet>> _sheets;
    std::vector<Node> _roots;
    int _depth = 0;  // the deepest element's level
};

}  // namespace Engine::UI
