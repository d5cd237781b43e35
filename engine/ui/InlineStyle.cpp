/*
 * Keeps an element's inline declarations in flat vectors that are searched linearly, and tells the
 * owning element what went stale after an edit. The typed setters each fill one part of a fresh
 * StyleValue and pass it to Set, which replaces the entry for that property or appends one. CSS
 * text goes through Apply, which parses it and merges the result into the same containers. Edits
 * to one property notify through Changed, while parsed text and custom properties mark the owner's
 * whole subtree through ChangedMany.
 */
#include "ui/InlineStyle.h"

#include <algorithm>

#include "ui/StyleParser.h"
#include "ui/VisualElement.h"

namespace Engine::UI {

// The containers are emptied first because Apply only merges: without that, a property absent from
// css would keep its old inline value.
std::string InlineStyle::SetText(const std::string& css) {
    _declarations.clear();
    _custom.clear();
    _varDeclarations.clear();
    std::string error = Apply(css);
    ChangedMany();
    return error;
}

std::string InlineStyle::Apply(const std::string& css) {
    std::vector<StyleDeclaration> decls;
    CustomProperties custom;
    std::vector<std::pair<std::string, std::string>> vars;
    std::string error;
    ParseInlineStyle(css, decls, custom, vars, error);
    // A later value for the same id takes over the earlier slot. With width 10px stored, applying
    // "width: 20px; top: 0" leaves width at 20px in place and appends top. The same search also
    // folds repeats within css, the last one winning.
    for (auto& d : decls) {
        auto it = std::find_if(_declarations.begin(), _declarations.end(), [&](auto& x) { return x.id == d.id; });
        if (it != _declarations.end()) *it = std::move(d);
        else _declarations.push_back(std::move(d));
    }
    for (auto& [k, v] : custom) SetCustom(k, v);
    for (auto& v : vars) _varDeclarations.push_back(std::move(v));
    ChangedMany();
    return error;
}

// The pointer aims into _declarations, so a later Set, Apply or Clear may leave it dangling. Read
// it at once and do not keep it.
const StyleValue* InlineStyle::Find(PropertyId id) const {
    for (auto& d : _declarations)
        if (d.id == id) return &d.value;
    return nullptr;
}

// The old value is not compared, so setting an equal value still notifies the owner.
void InlineStyle::Set(PropertyId id, StyleValue value) {
    for (auto& d : _declarations) {
        if (d.id == id) {
            d.value = std::move(value);
            Changed(id);
            return;
        }
    }
    _declarations.push_back({id, std::move(value)});
    Changed(id);
}

// The size comparison detects whether anything was erased; clearing a property that has no inline
// value notifies nobody.
void InlineStyle::Clear(PropertyId id) {
    auto before = _declarations.size();
    std::erase_if(_declarations, [&](const StyleDeclaration& d) { return d.id == id; });
    if (_declarations.size() != before) Changed(id);
}

void InlineStyle::ClearAll() {
    _declarations.clear();
    _custom.clear();
    _varDeclarations.clear();
    ChangedMany();
}

// Custom properties inherit in CSS, so a new value can matter to descendants as well. That is why
// this marks the subtree instead of reporting one property id.
void InlineStyle::SetCustom(const std::string& name, const std::string& value) {
    for (auto& [k, v] : _custom) {
        if (k == name) {
            v = value;
            ChangedMany();
            return;
        }
    }
    _custom.emplace_back(name, value);
    ChangedMany();
}

void InlineStyle::SetKeyword(PropertyId id, uint8_t v) {
    StyleValue s;
    s.keyword = v;
    Set(id, std::move(s));
}

void InlineStyle::SetLength(PropertyId id, Length v) {
    StyleValue s;
    s.length[0] = v;
    Set(id, std::move(s));
}

void InlineStyle::SetNumber(PropertyId id, float v) {
    StyleValue s;
    s.number = v;
    Set(id, std::move(s));
}

void InlineStyle::SetColorOf(PropertyId id, Engine::Color c) {
    StyleValue s;
    s.color = c;
    Set(id, std::move(s));
}

void InlineStyle::SetMargin(Length all) {
    for (PropertyId id : {PropertyId::MarginLeft, PropertyId::MarginTop, PropertyId::MarginRight, PropertyId::MarginBottom})
        SetLength(id, all);
}

void InlineStyle::SetPadding(Length all) {
    for (PropertyId id :
         {PropertyId::PaddingLeft, PropertyId::PaddingTop, PropertyId::PaddingRight, PropertyId::PaddingBottom})
        SetLength(id, all);
}

void InlineStyle::SetBorderWidth(float all) {
    for (PropertyId id : {PropertyId::BorderLeftWidth, PropertyId::BorderTopWidth, PropertyId::BorderRightWidth,
                          PropertyId::BorderBottomWidth})
        SetNumber(id, all);
}

void InlineStyle::SetBorderRadius(float all) {
    for (PropertyId id : {PropertyId::BorderTopLeftRadius, PropertyId::BorderTopRightRadius,
                          PropertyId::BorderBottomRightRadius, PropertyId::BorderBottomLeftRadius})
        SetNumber(id, all);
}

void InlineStyle::SetBorderColor(Engine::Color all) {
    for (PropertyId id : {PropertyId::BorderLeftColor, PropertyId::BorderTopColor, PropertyId::BorderRightColor,
                          PropertyId::BorderBottomColor})
        SetColorOf(id, all);
}

// Both axes live in one value and are replaced together; there is no way here to change x and keep
// the old y.
void InlineStyle::SetTranslate(Length x, Length y) {
    StyleValue s;
    s.length[0] = x;
    s.length[1] = y;
    Set(PropertyId::Translate, std::move(s));
}

void InlineStyle::SetScale(Vector2 v) {
    StyleValue s;
    s.vec = v;
    Set(PropertyId::Scale, std::move(s));
}

void InlineStyle::SetTransformOrigin(Length x, Length y) {
    StyleValue s;
    s.length[0] = x;
    s.length[1] = y;
    Set(PropertyId::TransformOrigin, std::move(s));
}

void InlineStyle::SetBackgroundImage(const std::string& spriteName) {
    StyleValue s;
    s.image.sprite = spriteName;
    Set(PropertyId::BackgroundImage, std::move(s));
}

// Shares the BackgroundImage property with the sprite setter. Each builds a fresh value, so
// setting a texture drops an earlier sprite name and the other way round.
void InlineStyle::SetBackgroundTexture(RenderTexture* texture) {
    StyleValue s;
    s.image.texture = Handle<RenderTexture>(texture);
    Set(PropertyId::BackgroundImage, std::move(s));
}

std::optional<Display> InlineStyle::GetDisplay() const {
    if (auto* v = Find(PropertyId::Display)) return static_cast<Display>(v->keyword);
    return std::nullopt;
}

std::optional<float> InlineStyle::GetOpacity() const {
    if (auto* v = Find(PropertyId::Opacity)) return v->number;
    return std::nullopt;
}

std::optional<Vector2> InlineStyle::GetScale() const {
    if (auto* v = Find(PropertyId::Scale)) return v->vec;
    return std::nullopt;
}

// Reads the first length only, so for Translate or TransformOrigin this yields x and not y.
std::optional<Length> InlineStyle::GetLength(PropertyId id) const {
    if (auto* v = Find(id)) return v->length[0];
    return std::nullopt;
}

void InlineStyle::Changed(PropertyId id) { _owner.InlineChanged(id); }

void InlineStyle::ChangedMany() { _owner.MarkStyleDirty(VisualElement::Dirty::Subtree); }

}  // namespace Engine::UI
