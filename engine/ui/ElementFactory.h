#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "ui/VisualElement.h"

namespace Engine::UI {

enum class AttributeType : uint8_t { String, Int, Float, Bool, Color };

struct AttributeValue {
    AttributeType type = AttributeType::String;
    std::string s;
    int i = 0;
    float f = 0.f;
    bool b = false;
    Engine::Color c{};
};

struct AttributeDescriptor {
    std::string name;  // UTF-8, matched byte for byte
    AttributeType type;
    std::function<void(VisualElement&, const AttributeValue&)> apply;
};

struct ElementTypeInfo {
    std::string tag;
    std::string baseTag;
    std::function<std::shared_ptr<VisualElement>()> create;
    std::vector<AttributeDescriptor> attributes;  // this type's own, in declaration order
};

template <class T>
class ElementTypeBuilder;

// Element types that documents can name by tag, with the typed attributes each accepts. Built in:
// VisualElement, Label, Button, Image, BoolField, Toggle, TemplateContainer. Every element also
// takes name, class, style, picking-mode and enabled.
class ElementFactory {
public:
    static ElementFactory& Instance();

    // Registers T under tag (replacing an earlier registration of the tag). Attributes of baseTag
    // are accepted too and applied before T's own.
    template <class T>
    ElementTypeBuilder<T> Register(const std::string& tag, const std::string& baseTag = "VisualElement");

    const ElementTypeInfo* Find(const std::string& tag) const;
    // Base attributes first, then the type's, each in declaration order.
    std::vector<const AttributeDescriptor*> AttributesOf(const ElementTypeInfo& type) const;
    // Creates an element of the type, labelled with its tag for type selectors.
    std::shared_ptr<VisualElement> Create(const ElementTypeInfo& type) const;
    std::shared_ptr<VisualElement> Create(const std::string& tag) const;

    static bool ParseValue(AttributeType type, const std::string& text, AttributeValue& out);

private:
    ElementFactory();
    ElementTypeInfo& Add(const std::string& tag, const std::string& baseTag,
                         std::function<std::shared_ptr<VisualElement>()> create);

    std::deque<ElementTypeInfo> _types;  // stable addresses: elements point at their tag
    std::unordered_map<std::string, size_t> _byTag;
};

// Declares a registered type's attributes; each setter is called with the parsed value.
template <class T>
class ElementTypeBuilder {
public:
    explicit ElementTypeBuilder(ElementTypeInfo& info) : _info(info) {}
    ElementTypeBuilder& String(const std::string& name, std::function<void(T&, const std::string&)> set) {
        return Add(name, AttributeType::String, [set](VisualElement& e, const AttributeValue& v) { set(static_cast<T&>(e), v.s); });
    }
    ElementTypeBuilder& Int(const std::string& name, std::function<void(T&, int)> set) {
        return Add(name, AttributeType::Int, [set](VisualElement& e, const AttributeValue& v) { set(static_cast<T&>(e), v.i); });
    }
    ElementTypeBuilder& Float(const std::string& name, std::function<void(T&, float)> set) {
        return Add(name, AttributeType::Float, [set](VisualElement& e, const AttributeValue& v) { set(static_cast<T&>(e), v.f); });
    }
    ElementTypeBuilder& Bool(const std::string& name, std::function<void(T&, bool)> set) {
        return Add(name, AttributeType::Bool, [set](VisualElement& e, const AttributeValue& v) { set(static_cast<T&>(e), v.b); });
    }
    ElementTypeBuilder& Colour(const std::string& name, std::function<void(T&, Engine::Color)> set) {
        return Add(name, AttributeType::Color, [set](VisualElement& e, const AttributeValue& v) { set(static_cast<T&>(e), v.c); });
    }

private:
    ElementTypeBuilder& Add(const std::string& name, AttributeType type,
                            std::function<void(VisualElement&, const AttributeValue&)> apply) {
        for (auto& a : _info.attributes)
            if (a.name == name) {
                a.type = type;
                a.apply = std::move(apply);
                return *this;
            }
        _info.attributes.push_back({name, type, std::move(apply)});
        return *this;
    }
    ElementTypeInfo& _info;
};

template <class T>
ElementTypeBuilder<T> ElementFactory::Register(const std::string& tag, const std::string& baseTag) {
    static_assert(std::is_base_of_v<VisualElement, T>, "UI element types derive from VisualElement");
    return ElementTypeBuilder<T>(Add(tag, baseTag, [] { return std::static_pointer_cast<VisualElement>(std::make_shared<T>()); }));
}

}  // namespace Engine::UI
