/*
 * Holds the values set directly on one element, together with its custom properties and its var
 * declarations. The small setters fix a property id and convert their argument, then go through
 * SetKeyword, SetLength, SetNumber or SetColorOf into Set, so storing and notifying happen in one
 * place. Reading goes through Find or the typed getters, while the const accessors near the end
 * expose the stored lists for iteration.
 */
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/StyleTypes.h"

namespace Engine::UI {

// A forward declaration is enough because only a reference to the element is held here.
class VisualElement;

// An element's own style (the "style" attribute and everything code sets): it wins over every
// style-sheet rule. Clearing a property hands it back to the style sheets.
class InlineStyle {
public:
    // The owner is kept by reference and notified on edits, so it must outlive this object.
    explicit InlineStyle(VisualElement& owner) : _owner(owner) {}
    // Copying is disabled since a copy would hold the same owner reference and report its own
    // edits to that element.
    InlineStyle(const InlineStyle&) = delete;
    InlineStyle& operator=(const InlineStyle&) = delete;

    // Replaces the whole inline style with parsed CSS ("width: 10px; opacity: 0.5"). Returns the
    // first problem found (empty when none); bad declarations are skipped.
    std::string SetText(const std::string& css);
    // Adds the declarations of css to the current inline style.
    std::string Apply(const std::string& css);

    // The caller must fill the part of value that the property reads, such as number for Opacity
    // or length[0] for Width. Nothing here checks the match, and the typed setters exist to get it
    // right.
    void Set(PropertyId id, StyleValue value);
    void Clear(PropertyId id);
    void ClearAll();
    // Looks at parsed and set property values only; custom properties and var declarations do not
    // count.
    bool Has(PropertyId id) const { return Find(id) != nullptr; }
    const StyleValue* Find(PropertyId id) const;
    void SetCustom(const std::string& name, const std::string& value);

    // Typed setters.
    void SetDisplay(Display v) { SetKeyword(PropertyId::Display, static_cast<uint8_t>(v)); }
    // Enums are stored as a byte in the keyword field, so their values must fit in 0 to 255. A
    // reader casts the byte back to the same enum, as GetDisplay does.
    void SetVisibility(Visibility v) { SetKeyword(PropertyId::Visibility, static_cast<uint8_t>(v)); }
    void SetPosition(Position v) { SetKeyword(PropertyId::Position, static_cast<uint8_t>(v)); }
    void SetFlexDirection(FlexDirection v) { SetKeyword(PropertyId::FlexDirection, static_cast<uint8_t>(v)); }
    void SetFlexWrap(Wrap v) { SetKeyword(PropertyId::FlexWrap, static_cast<uint8_t>(v)); }
    void SetJustifyContent(Justify v) { SetKeyword(PropertyId::JustifyContent, static_cast<uint8_t>(v)); }
    void SetAlignItems(Align v) { SetKeyword(PropertyId::AlignItems, static_cast<uint8_t>(v)); }
    void SetAlignSelf(Align v) { SetKeyword(PropertyId::AlignSelf, static_cast<uint8_t>(v)); }
    void SetOverflow(Overflow v) { SetKeyword(PropertyId::Overflow, static_cast<uint8_t>(v)); }
    void SetWhiteSpace(WhiteSpace v) { SetKeyword(PropertyId::WhiteSpace, static_cast<uint8_t>(v)); }
    void SetTextAlign(HorizontalAlign h) { SetKeyword(PropertyId::TextAlign, static_cast<uint8_t>(h)); }
    void SetVerticalAlign(VerticalAlign v) { SetKeyword(PropertyId::VerticalAlign, static_cast<uint8_t>(v)); }
    void SetBold(bool bold) {
        SetKeyword(PropertyId::FontWeight, static_cast<uint8_t>(bold ? FontWeight::Bold : FontWeight::Normal));
    }

    void SetLength(PropertyId id, Length v);
    void SetLeft(Length v) { SetLength(PropertyId::Left, v); }
    void SetTop(Length v) { SetLength(PropertyId::Top, v); }
    void SetRight(Length v) { SetLength(PropertyId::Right, v); }
    void SetBottom(Length v) { SetLength(PropertyId::Bottom, v); }
    void SetWidth(Length v) { SetLength(PropertyId::Width, v); }
    void SetHeight(Length v) { SetLength(PropertyId::Height, v); }
    void SetMinWidth(Length v) { SetLength(PropertyId::MinWidth, v); }
    void SetMinHeight(Length v) { SetLength(PropertyId::MinHeight, v); }
    void SetMaxWidth(Length v) { SetLength(PropertyId::MaxWidth, v); }
    void SetMaxHeight(Length v) { SetLength(PropertyId::MaxHeight, v); }
    void SetFlexBasis(Length v) { SetLength(PropertyId::FlexBasis, v); }
    // Writes four separate properties, one for each side. A later SetLength on MarginLeft
    // therefore changes that side alone, and calling this again overwrites it.
    void SetMargin(Length all);
    void SetPadding(Length all);
    void SetPaddingLeft(Length v) { SetLength(PropertyId::PaddingLeft, v); }
    void SetPaddingTop(Length v) { SetLength(PropertyId::PaddingTop, v); }
    void SetPaddingRight(Length v) { SetLength(PropertyId::PaddingRight, v); }
    void SetPaddingBottom(Length v) { SetLength(PropertyId::PaddingBottom, v); }

    // Stores the number as given, with no clamping: an opacity of 1.5 is kept as 1.5.
    void SetNumber(PropertyId id, float v);
    void SetFlexGrow(float v) { SetNumber(PropertyId::FlexGrow, v); }
    void SetFlexShrink(float v) { SetNumber(PropertyId::FlexShrink, v); }
    void SetOpacity(float v) { SetNumber(PropertyId::Opacity, v); }
    void SetFontSize(float v) { SetNumber(PropertyId::FontSize, v); }
    void SetRotate(float degrees) { SetNumber(PropertyId::Rotate, degrees); }
    void SetBorderWidth(float all);
    void SetBorderRadius(float all);

    void SetColorOf(PropertyId id, Engine::Color c);
    void SetColor(Engine::Color c) { SetColorOf(PropertyId::Color, c); }
    void SetBackgroundColor(Engine::Color c) { SetColorOf(PropertyId::BackgroundColor, c); }
    void SetBackgroundTint(Engine::Color c) { SetColorOf(PropertyId::BackgroundTint, c); }
    void SetBorderColor(Engine::Color all);

    // Wraps both components as pixel lengths; use the overload below for other length units.
    void SetTranslate(Vector2 pixels) { SetTranslate(Length::Px(pixels.x), Length::Px(pixels.y)); }
    void SetTranslate(Length x, Length y);
    void SetScale(Vector2 s);
    void SetScale(float uniform) { SetScale(Vector2{uniform, uniform}); }
    void SetTransformOrigin(Length x, Length y);
    // A sprite by name, or a render texture (null clears the picture).
    void SetBackgroundImage(const std::string& spriteName);
    void SetBackgroundTexture(RenderTexture* texture);

    // Inline values, when set.
    std::optional<Display> GetDisplay() const;
    // Empty means that no inline value exists, not that the element has the default opacity: a
    // style sheet may still supply one.
    std::optional<float> GetOpacity() const;
    std::optional<Vector2> GetScale() const;
    std::optional<Length> GetLength(PropertyId id) const;

    // This refers to the live list, so edits made while iterating can invalidate the iterators.
    const std::vector<StyleDeclaration>& Declarations() const { return _declarations; }
    const CustomProperties& Custom() const { return _custom; }
    const std::vector<std::pair<std::string, std::string>>& VarDeclarations() const { return _varDeclarations; }

private:
    void SetKeyword(PropertyId id, uint8_t v);
    void Changed(PropertyId id);
    void ChangedMany();

    VisualElement& _owner;
    // Holds at most one entry for each property id, because Set and Apply both look for the id
    // before appending. Find relies on this when it stops at the first match.
    std::vector<StyleDeclaration> _declarations;
    // SetCustom keeps one entry for each name; a repeated name overwrites the value and keeps its
    // position.
    CustomProperties _custom;
    std::vector<std::pair<std::string, std::string>> _varDeclarations;
};

}  // namespace Engine::UI
