/*
 * Maps tags to element types and turns attribute text into typed values. Registration fills a
 * deque of type records plus a tag-to-index map; Create looks a tag up there and runs its stored
 * constructor function. AttributesOf merges the attributes along the chain of base tags, and
 * ParseValue produces the values that the descriptors' apply functions take.
 */
#include "ui/ElementFactory.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "ui/BoolField.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/StyleParser.h"
#include "ui/TemplateContainer.h"
#include "ui/Toggle.h"

namespace Engine::UI {

// A type registry: the element types the programs know, the same for every run.
ElementFactory& ElementFactory::Instance() {
    static ElementFactory factory;
    return factory;
}

ElementFactory::ElementFactory() {
    // The empty base tag makes this the root, where the walk in AttributesOf ends.
    Register<VisualElement>("VisualElement", "");
    Register<TemplateContainer>("TemplateContainer");
    Register<Label>("Label").String("text", &Label::SetText).Bool("enable-rich-text", &Label::SetRichText);
    Register<Button>("Button").String("text", &Button::SetText).Bool("enable-rich-text", &Button::SetRichText);
    Register<Image>("Image").String("sprite", &Image::SetSprite).Colour("tint", &Image::SetTint);
    Register<BoolField>("BoolField").String("label", &BoolField::SetLabel).Bool("value", &BoolField::SetValue);
    // Inherits label and value through the base tag. Their setters cast the element to BoolField,
    // so a type registered this way must derive from its base tag's class.
    Register<Toggle>("Toggle", "BoolField");
}

ElementTypeInfo& ElementFactory::Add(const std::string& tag, const std::string& baseTag,
                                     std::function<std::shared_ptr<VisualElement>()> create) {
    auto it = _byTag.find(tag);
    if (it != _byTag.end()) {
        // Reuses the record in place, so its index and address stay valid. Clearing the attributes
        // invalidates descriptor pointers obtained earlier from AttributesOf.
        ElementTypeInfo& info = _types[it->second];
        info.baseTag = baseTag;
        info.create = std::move(create);
        info.attributes.clear();
        return info;
    }
    _types.push_back(ElementTypeInfo{tag, baseTag, std::move(create), {}});
    _byTag.emplace(tag, _types.size() - 1);
    return _types.back();
}

const ElementTypeInfo* ElementFactory::Find(const std::string& tag) const {
    auto it = _byTag.find(tag);
    return it == _byTag.end() ? nullptr : &_types[it->second];
}

std::vector<const AttributeDescriptor*> ElementFactory::AttributesOf(const ElementTypeInfo& type) const {
    std::vector<const ElementTypeInfo*> chain;
    // The limit of 16 ends the walk if base tags form a cycle; an unregistered base tag ends it
    // too.
    for (const ElementTypeInfo* t = &type; t && chain.size() < 16; t = t->baseTag.empty() ? nullptr : Find(t->baseTag))
        chain.push_back(t);
    std::vector<const AttributeDescriptor*> out;
    // The chain runs from derived to base, so it is read backwards: for Toggle, VisualElement,
    // then BoolField, then Toggle.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& a : (*it)->attributes) {
            // A type re-declaring a base attribute takes it over, keeping the base's place.
            auto same = std::find_if(out.begin(), out.end(), [&](auto* d) { return d->name == a.name; });
            if (same != out.end()) *same = &a;
            else out.push_back(&a);
        }
    return out;
}

std::shared_ptr<VisualElement> ElementFactory::Create(const ElementTypeInfo& type) const {
    auto e = type.create();
    // Needed when a class is registered under a tag other than the name its constructor sets. The
    // pointer passed is into the registry's own record.
    if (e && std::string_view(e->TypeName()) != type.tag) e->SetTypeName(type.tag.c_str());
    return e;
}

std::shared_ptr<VisualElement> ElementFactory::Create(const std::string& tag) const {
    const ElementTypeInfo* t = Find(tag);
    return t ? Create(*t) : nullptr;
}

bool ElementFactory::ParseValue(AttributeType type, const std::string& raw, AttributeValue& out) {
    // The type is written before parsing, so a false return can still leave out changed.
    out.type = type;
    std::string_view text = TrimView(raw);
    switch (type) {
        // Strings keep their surrounding whitespace; the other types parse the trimmed text.
        case AttributeType::String: out.s = raw; return true;
        case AttributeType::Int: {
            int v = 0;
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // The whole text must be used: "12px" stops at "p" and fails, as do empty text and
            // numbers too large for int.
            if (ec != std::errc() || ptr != text.data() + text.size()) return false;
            out.i = v;
            return true;
        }
        case AttributeType::Float: return ParseNumber(text, out.f);
        case AttributeType::Bool: {
            std::string v(text);
            // The cast to unsigned char matters because tolower is undefined for negative char
            // values, such as UTF-8 bytes where char is signed.
            for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (v == "true" || v == "1") out.b = true;
            else if (v == "false" || v == "0") out.b = false;
            else return false;
            return true;
        }
        case AttributeType::Color: return ParseColor(text, out.c);
    }
    return false;
}

}  // namespace Engine::UI
