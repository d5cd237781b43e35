/*
 * Defines the vocabulary of styling: lengths, keyword enums, property ids, parsed values and the
 * finished style of an element. PropertyId ties it together, because its order fixes both the
 * value groups and the array slots inside ComputedStyle. A declaration pairs an id with a
 * StyleValue, while a ComputedStyle stores a value for every property in compact per-kind arrays.
 * AnimValue is the neutral form through which values of different kinds are blended and put back.
 */
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Math.h"
#include "core/Object.h"
#include "render/RenderTexture.h"
#include "tween/Ease.h"

namespace Engine::UI {

enum class LengthUnit : uint8_t { Px, Percent, Auto, None };

// A CSS length: pixels of the reference layout, a percentage of the containing size, auto, or none
// (the "no limit" of max-width and max-height).
struct Length {
    // Meaningful for px and percent; the factories leave it at 0 for auto and none.
    float value = 0.f;
    LengthUnit unit = LengthUnit::Px;

    static constexpr Length Px(float v) { return {v, LengthUnit::Px}; }
    static constexpr Length Percent(float v) { return {v, LengthUnit::Percent}; }
    // The fixed 0 matters for equality, which compares the number as well as the unit: two autos
    // are equal because both hold 0.
    static constexpr Length Auto() { return {0.f, LengthUnit::Auto}; }
    static constexpr Length None() { return {0.f, LengthUnit::None}; }
    constexpr bool IsAuto() const { return unit == LengthUnit::Auto; }
    constexpr bool IsNone() const { return unit == LengthUnit::None; }
    // Tells that the length holds a number, not that it can be resolved: a percentage is definite
    // here yet still gives NaN against an unknown base.
    constexpr bool IsDefinite() const { return unit == LengthUnit::Px || unit == LengthUnit::Percent; }
    // NaN when the length does not resolve (auto, none, or a percentage of an unknown size).
    float Resolve(float base) const {
        // Pixels ignore the base, so they resolve even when it is NaN.
        if (unit == LengthUnit::Px) return value;
        // 25% of a base of 200 gives 25 * 200 / 100 = 50.
        if (unit == LengthUnit::Percent && !std::isnan(base)) return value * base / 100.f;
        // NaN compares false with everything, so callers must test with std::isnan and not with
        // ==.
        return std::numeric_limits<float>::quiet_NaN();
    }
    // Compares number and unit, so 0 px and 0% are different values although both resolve to 0.
    constexpr bool operator==(const Length&) const = default;
};

// These enums are stored as raw bytes in ComputedStyle::keywords, and the default style fills
// those bytes with 0. Putting another enumerator first would therefore change a property's
// default.
enum class Display : uint8_t { Flex, None };
enum class Visibility : uint8_t { Visible, Hidden };
enum class Position : uint8_t { Relative, Absolute };
enum class FlexDirection : uint8_t { Column, ColumnReverse, Row, RowReverse };
enum class Wrap : uint8_t { NoWrap, Wrap, WrapReverse };
enum class Justify : uint8_t { FlexStart, Center, FlexEnd, SpaceBetween, SpaceAround, SpaceEvenly };
// Shared by align-items, align-self and align-content. Auto comes first for align-self; the other
// two get explicit defaults.
enum class Align : uint8_t { Auto, FlexStart, Center, FlexEnd, Stretch };
enum class FontWeight : uint8_t { Normal, Bold };
enum class HorizontalAlign : uint8_t { Left, Center, Right };
enum class VerticalAlign : uint8_t { Top, Middle, Bottom };
enum class WhiteSpace : uint8_t { Normal, NoWrap };
enum class Overflow : uint8_t { Visible, Hidden };
// Has no PropertyId, so unlike the enums above it is not stored in ComputedStyle.
enum class PickingMode : uint8_t { Position, Ignore };

// Every longhand property, grouped by value kind so a property's slot in ComputedStyle is its
// offset inside its group.
enum class PropertyId : uint8_t {
    // keywords
    Display, Visibility, Position, FlexDirection, FlexWrap, JustifyContent, AlignItems, AlignSelf,
    AlignContent, FontWeight, TextAlign, VerticalAlign, WhiteSpace, Overflow,
    // lengths
    Left, Top, Right, Bottom, Width, Height, MinWidth, MinHeight, MaxWidth, MaxHeight, FlexBasis,
    MarginLeft, MarginTop, MarginRight, MarginBottom, PaddingLeft, PaddingTop, PaddingRight, PaddingBottom,
    // numbers
    FlexGrow, FlexShrink, BorderLeftWidth, BorderTopWidth, BorderRightWidth, BorderBottomWidth,
    BorderTopLeftRadius, BorderTopRightRadius, BorderBottomRightRadius, BorderBottomLeftRadius,
    FontSize, TextOutlineWidth, Opacity, Rotate,
    // colours
    BorderLeftColor, BorderTopColor, BorderRightColor, BorderBottomColor, BackgroundColor,
    BackgroundTint, Color, TextOutlineColor,
    // the rest
    Translate, Scale, TransformOrigin, BackgroundImage,
    TransitionProperty, TransitionDuration, TransitionTimingFunction, TransitionDelay,
    // Must stay last: the property count and the size of the info table come from it.
    Count
};

// The group boundaries come from the first id of each group: lengths start at 14, numbers at 33,
// colours at 47 and the rest at 55. A new property goes inside its group; put first in one, it
// also has to replace the id named here.
inline constexpr int kFirstKeyword = static_cast<int>(PropertyId::Display);
inline constexpr int kFirstLength = static_cast<int>(PropertyId::Left);
inline constexpr int kFirstNumber = static_cast<int>(PropertyId::FlexGrow);
inline constexpr int kFirstColor = static_cast<int>(PropertyId::BorderLeftColor);
inline constexpr int kFirstOther = static_cast<int>(PropertyId::Translate);
// Counts are differences between neighbouring boundaries, for example 33 - 14 = 19 lengths, so the
// arrays in ComputedStyle grow by themselves when an id is added.
inline constexpr int kKeywordCount = kFirstLength - kFirstKeyword;
inline constexpr int kLengthCount = kFirstNumber - kFirstLength;
inline constexpr int kNumberCount = kFirstColor - kFirstNumber;
inline constexpr int kColorCount = kFirstOther - kFirstColor;
inline constexpr int kPropertyCount = static_cast<int>(PropertyId::Count);

// The first four kinds match the arrays in ComputedStyle. Length2, Vector2, Image and List belong
// to the ids from Translate on, which have members of their own.
enum class ValueKind : uint8_t { Keyword, Length, Number, Color, Length2, Vector2, Image, List };

struct PropertyInfo {
    const char* name;
    ValueKind kind;
    // True mainly for text properties such as color and font-size, but also for visibility.
    bool inherited;
    // Separates changes that can move or resize boxes, such as font-size, from those that alter
    // the picture alone, such as opacity.
    bool affectsLayout;
    // CanInterpolate refuses a property at once when this is false.
    bool animatable;
};
const PropertyInfo& InfoOf(PropertyId id);
inline const char* NameOf(PropertyId id) { return InfoOf(id).name; }
// Longhand by CSS name; false for shorthands and unknown names.
bool FindProperty(const std::string& name, PropertyId& out);

// A background picture: a sprite by name (drawn by the sprite library) or a render texture set from
// code. Neither set: no picture.
struct BackgroundImage {
    std::string sprite;
    Handle<RenderTexture> texture;
    // Asks the handle, so a texture that has been destroyed counts as not set.
    bool HasTexture() const { return texture.IsAlive(); }
    bool Empty() const { return sprite.empty() && !texture.IsAlive(); }
    bool operator==(const BackgroundImage& o) const { return sprite == o.sprite && texture == o.texture; }
};

// The four transition lists, as authored; entries repeat cyclically like CSS lists.
struct TransitionLists {
    // Every list starts with one entry, because cyclic reading takes the index modulo the length
    // and that needs at least one. Lists of different lengths are allowed: with two durations, the
    // third property uses the first again.
    std::vector<std::string> properties{"all"};
    std::vector<float> durations{0.f};  // seconds
    std::vector<Ease> eases{Ease::OutQuad};
    std::vector<float> delays{0.f};  // seconds
};

// Custom properties (--name) in effect on an element: raw value text by name, inherited.
using CustomProperties = std::vector<std::pair<std::string, std::string>>;

// One longhand value, of the kind its property takes.
struct StyleValue {
    // Which member counts depends on the property this value belongs to; the others keep their
    // defaults. This one holds the enumerator of the property's enum as a byte.
    uint8_t keyword = 0;
    // Two slots, because translate and transform-origin take a pair.
    Length length[2]{};
    float number = 0.f;
    Engine::Color color{};
    Vector2 vec{};
    BackgroundImage image;
    // The three vectors have the element types of the transition lists: names for properties,
    // numbers for durations and delays, eases for timing functions.
    std::vector<std::string> names;
    std::vector<float> numbers;
    std::vector<Ease> eases;
    bool initial = false;  // "initial": back to the property's default
};

struct StyleDeclaration {
    // Decides how value is to be read, so the two must be set together.
    PropertyId id;
    StyleValue value;
};

// The style of an element after the cascade: every longhand has a value.
struct ComputedStyle {
    // An empty-built style is all zeros here, with font size 0 and align-items Auto. Start from a
    // copy of Default() to get the real initial values.
    std::array<uint8_t, kKeywordCount> keywords{};
    std::array<Length, kLengthCount> lengths{};
    std::array<float, kNumberCount> numbers{};
    std::array<Engine::Color, kColorCount> colors{};
    Length translate[2]{Length::Px(0), Length::Px(0)};
    Vector2 scale{1.f, 1.f};
    // 50% on both axes puts the pivot in the middle of the element.
    Length origin[2]{Length::Percent(50), Length::Percent(50)};
    BackgroundImage backgroundImage;
    // Shared between copies, which keeps copying a style cheap. The pointee is const, so a change
    // means making a new object and replacing the pointer.
    std::shared_ptr<const TransitionLists> transitions;
    std::shared_ptr<const CustomProperties> custom;

    // One shared instance, built on first use; copy it before changing anything.
    static const ComputedStyle& Default();

    // The slot is the id less the first id of the group: FontSize is 43, the numbers start at 33,
    // so it sits in numbers[10]. The id must belong to the group the accessor is for, as nothing
    // checks it and a wrong one indexes outside the array.
    uint8_t Keyword(PropertyId id) const { return keywords[static_cast<int>(id) - kFirstKeyword]; }
    // The non-const overloads return a reference, so assigning through them writes into the style.
    uint8_t& Keyword(PropertyId id) { return keywords[static_cast<int>(id) - kFirstKeyword]; }
    Length LengthOf(PropertyId id) const { return lengths[static_cast<int>(id) - kFirstLength]; }
    Length& LengthOf(PropertyId id) { return lengths[static_cast<int>(id) - kFirstLength]; }
    float Number(PropertyId id) const { return numbers[static_cast<int>(id) - kFirstNumber]; }
    float& Number(PropertyId id) { return numbers[static_cast<int>(id) - kFirstNumber]; }
    Engine::Color ColorOf(PropertyId id) const { return colors[static_cast<int>(id) - kFirstColor]; }
    Engine::Color& ColorOf(PropertyId id) { return colors[static_cast<int>(id) - kFirstColor]; }

    // The named getters cast the stored byte back without a check, so whoever writes a keyword
    // must use the enum that belongs to that property.
    Engine::UI::Display display() const { return static_cast<Engine::UI::Display>(Keyword(PropertyId::Display)); }
    Engine::UI::Visibility visibility() const { return static_cast<Engine::UI::Visibility>(Keyword(PropertyId::Visibility)); }
    Engine::UI::Position position() const { return static_cast<Engine::UI::Position>(Keyword(PropertyId::Position)); }
    Engine::UI::FlexDirection flexDirection() const { return static_cast<Engine::UI::FlexDirection>(Keyword(PropertyId::FlexDirection)); }
    Wrap flexWrap() const { return static_cast<Wrap>(Keyword(PropertyId::FlexWrap)); }
    Justify justifyContent() const { return static_cast<Justify>(Keyword(PropertyId::JustifyContent)); }
    Align alignItems() const { return static_cast<Align>(Keyword(PropertyId::AlignItems)); }
    Align alignSelf() const { return static_cast<Align>(Keyword(PropertyId::AlignSelf)); }
    Align alignContent() const { return static_cast<Align>(Keyword(PropertyId::AlignContent)); }
    Engine::UI::FontWeight fontWeight() const { return static_cast<Engine::UI::FontWeight>(Keyword(PropertyId::FontWeight)); }
    bool bold() const { return fontWeight() == Engine::UI::FontWeight::Bold; }
    HorizontalAlign textAlign() const { return static_cast<HorizontalAlign>(Keyword(PropertyId::TextAlign)); }
    Engine::UI::VerticalAlign verticalAlign() const { return static_cast<Engine::UI::VerticalAlign>(Keyword(PropertyId::VerticalAlign)); }
    Engine::UI::WhiteSpace whiteSpace() const { return static_cast<Engine::UI::WhiteSpace>(Keyword(PropertyId::WhiteSpace)); }
    Engine::UI::Overflow overflow() const { return static_cast<Engine::UI::Overflow>(Keyword(PropertyId::Overflow)); }

    // May be auto, so test or resolve it before using the number; the same holds for the other
    // offsets and sizes.
    Length left() const { return LengthOf(PropertyId::Left); }
    Length top() const { return LengthOf(PropertyId::Top); }
    Length right() const { return LengthOf(PropertyId::Right); }
    Length bottom() const { return LengthOf(PropertyId::Bottom); }
    Length width() const { return LengthOf(PropertyId::Width); }
    Length height() const { return LengthOf(PropertyId::Height); }
    float flexGrow() const { return Number(PropertyId::FlexGrow); }
    float flexShrink() const { return Number(PropertyId::FlexShrink); }
    float opacity() const { return Number(PropertyId::Opacity); }
    float fontSize() const { return Number(PropertyId::FontSize); }
    float rotate() const { return Number(PropertyId::Rotate); }
    float borderLeftWidth() const { return Number(PropertyId::BorderLeftWidth); }
    float borderTopWidth() const { return Number(PropertyId::BorderTopWidth); }
    float borderRightWidth() const { return Number(PropertyId::BorderRightWidth); }
    float borderBottomWidth() const { return Number(PropertyId::BorderBottomWidth); }
    Engine::Color color() const { return ColorOf(PropertyId::Color); }
    Engine::Color backgroundColor() const { return ColorOf(PropertyId::BackgroundColor); }
    Engine::Color backgroundTint() const { return ColorOf(PropertyId::BackgroundTint); }

    // Custom property lookups. An absent colour reads as fully transparent.
    const std::string* FindCustom(const std::string& name) const;
    bool TryGetCustomColor(const std::string& name, Engine::Color& out) const;
    // Transparent also stands for text that does not parse as a colour. Use TryGetCustomColor
    // where that must be told apart from a colour that really is transparent.
    Engine::Color CustomColor(const std::string& name) const;
    bool TryGetCustomFloat(const std::string& name, float& out) const;
};

// Four floats with the kind of the property they came from: the common currency of transitions and
// value animations.
struct AnimValue {
    // Colours fill the slots as r, g, b, a; pairs use the first two and single values the first.
    // Unused slots stay 0.
    float v[4] = {0, 0, 0, 0};
    LengthUnit unit[2] = {LengthUnit::Px, LengthUnit::Px};
    bool operator==(const AnimValue& o) const {
        // Comparing all slots works for every kind because the unused ones hold the same defaults
        // on both sides.
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3] && unit[0] == o.unit[0] &&
               unit[1] == o.unit[1];
    }
};
AnimValue ReadAnimValue(const ComputedStyle& style, PropertyId id);
void WriteAnimValue(ComputedStyle& style, PropertyId id, const AnimValue& value);
// False when the two values cannot blend (auto, or px against %): the change then jumps.
bool CanInterpolate(PropertyId id, const AnimValue& a, const AnimValue& b);
// Call it after CanInterpolate has returned true, since it mixes the numbers without looking at
// their units.
AnimValue Interpolate(const AnimValue& a, const AnimValue& b, float t);
bool SameValue(const ComputedStyle& a, const ComputedStyle& b, PropertyId id);

}  // namespace Engine::UI
