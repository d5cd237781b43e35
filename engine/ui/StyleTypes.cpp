/*
 * Holds the fact table for the style properties and the operations that handle a property
 * generically by its id. A CSS name becomes an id through a map built from the table; the id is
 * then the row number here and, less the first id of its group, the slot in ComputedStyle.
 * Reading, writing and comparing pick the storage by testing which id range the property falls in.
 * The animation helpers are meant to be used in order: read both ends, check that they can blend,
 * mix them, write the result back.
 */
#include "ui/StyleTypes.h"

#include <cstring>
#include <unordered_map>

#include "ui/StyleParser.h"

namespace Engine::UI {

namespace {
using K = ValueKind;
// name, kind, inherited, affects layout, animatable
const PropertyInfo kInfo[kPropertyCount] = {
    {"display", K::Keyword, false, true, false},
    {"visibility", K::Keyword, true, false, false},
    {"position", K::Keyword, false, true, false},
    {"flex-direction", K::Keyword, false, true, false},
    {"flex-wrap", K::Keyword, false, true, false},
    {"justify-content", K::Keyword, false, true, false},
    {"align-items", K::Keyword, false, true, false},
    {"align-self", K::Keyword, false, true, false},
    {"align-content", K::Keyword, false, true, false},
    {"font-weight", K::Keyword, true, true, false},
    {"text-align", K::Keyword, true, false, false},
    {"vertical-align", K::Keyword, true, false, false},
    {"white-space", K::Keyword, true, true, false},
    {"overflow", K::Keyword, false, false, false},
    {"left", K::Length, false, true, true},
    {"top", K::Length, false, true, true},
    {"right", K::Length, false, true, true},
    {"bottom", K::Length, false, true, true},
    {"width", K::Length, false, true, true},
    {"height", K::Length, false, true, true},
    {"min-width", K::Length, false, true, true},
    {"min-height", K::Length, false, true, true},
    {"max-width", K::Length, false, true, true},
    {"max-height", K::Length, false, true, true},
    {"flex-basis", K::Length, false, true, true},
    {"margin-left", K::Length, false, true, true},
    {"margin-top", K::Length, false, true, true},
    {"margin-right", K::Length, false, true, true},
    {"margin-bottom", K::Length, false, true, true},
    {"padding-left", K::Length, false, true, true},
    {"padding-top", K::Length, false, true, true},
    {"padding-right", K::Length, false, true, true},
    {"padding-bottom", K::Length, false, true, true},
    {"flex-grow", K::Number, false, true, true},
    {"flex-shrink", K::Number, false, true, true},
    {"border-left-width", K::Number, false, true, true},
    {"border-top-width", K::Number, false, true, true},
    {"border-right-width", K::Number, false, true, true},
    {"border-bottom-width", K::Number, false, true, true},
    {"border-top-left-radius", K::Number, false, false, true},
    {"border-top-right-radius", K::Number, false, false, true},
    {"border-bottom-right-radius", K::Number, false, false, true},
    {"border-bottom-left-radius", K::Number, false, false, true},
    {"font-size", K::Number, true, true, true},
    {"text-outline-width", K::Number, true, false, true},
    {"opacity", K::Number, false, false, true},
    {"rotate", K::Number, false, false, true},
    {"border-left-color", K::Color, false, false, true},
    {"border-top-color", K::Color, false, false, true},
    {"border-right-color", K::Color, false, false, true},
    {"border-bottom-color", K::Color, false, false, true},
    {"background-color", K::Color, false, false, true},
    {"background-tint", K::Color, false, false, true},
    {"color", K::Color, true, false, true},
    {"text-outline-color", K::Color, true, false, true},
    {"translate", K::Length2, false, false, true},
    {"scale", K::Vector2, false, false, true},
    {"transform-origin", K::Length2, false, false, true},
    {"background-image", K::Image, false, false, false},
    {"transition-property", K::List, false, false, false},
    {"transition-duration", K::List, false, false, false},
    {"transition-timing-function", K::List, false, false, false},
    {"transition-delay", K::List, false, false, false},
};

ComputedStyle MakeDefault() {
    ComputedStyle s;
    // Zero is the first enumerator of the keyword enums, which gives flex, visible, relative,
    // column and so on. Align is the exception: its zero is Auto, right for align-self but not for
    // the two properties set next.
    s.keywords.fill(0);
    s.Keyword(PropertyId::AlignItems) = static_cast<uint8_t>(Align::Stretch);
    s.Keyword(PropertyId::AlignContent) = static_cast<uint8_t>(Align::FlexStart);
    // A blanket fill that must come before the exceptions below. Margins and paddings are the
    // lengths that keep this 0 px.
    for (auto& l : s.lengths) l = Length::Px(0);
    for (PropertyId id : {PropertyId::Left, PropertyId::Top, PropertyId::Right, PropertyId::Bottom, PropertyId::Width,
                          PropertyId::Height, PropertyId::MinWidth, PropertyId::MinHeight, PropertyId::FlexBasis})
        s.LengthOf(id) = Length::Auto();
    s.LengthOf(PropertyId::MaxWidth) = Length::None();
    s.LengthOf(PropertyId::MaxHeight) = Length::None();
    // Zero suits flex-grow, border widths, radii, outline width and rotation. Shrink, font size
    // and opacity get their own starts, since an opacity of 0 would hide the element.
    s.numbers.fill(0.f);
    s.Number(PropertyId::FlexShrink) = 1.f;
    s.Number(PropertyId::FontSize) = 32.f;
    s.Number(PropertyId::Opacity) = 1.f;
    // Text and border colours keep this black; the three set afterwards do not.
    for (auto& c : s.colors) c = Color::Black();
    s.ColorOf(PropertyId::BackgroundColor) = Color::Clear();
    s.ColorOf(PropertyId::BackgroundTint) = Color::White();
    s.ColorOf(PropertyId::TextOutlineColor) = Color::Clear();
    // Both pointers are non-null from here on, and copies of this style share the two objects
    // until a copy is pointed at others.
    s.transitions = std::make_shared<TransitionLists>();
    s.custom = std::make_shared<CustomProperties>();
    return s;
}
}  // namespace

// The id is used directly as the row number, so the rows of kInfo must stay in PropertyId order
// and a new property needs an entry at the same place in both. Count is not a valid argument.
const PropertyInfo& InfoOf(PropertyId id) { return kInfo[static_cast<int>(id)]; }

bool FindProperty(const std::string& name, PropertyId& out) {
    // Built on the first call and kept for the life of the program. The initialisation of a local
    // static is thread-safe, and the map is not changed afterwards.
    static const std::unordered_map<std::string, PropertyId> byName = [] {
        std::unordered_map<std::string, PropertyId> m;
        for (int i = 0; i < kPropertyCount; ++i) m.emplace(kInfo[i].name, static_cast<PropertyId>(i));
        return m;
    }();
    auto it = byName.find(name);
    // A miss leaves out as the caller had it.
    if (it == byName.end()) return false;
    out = it->second;
    return true;
}

const ComputedStyle& ComputedStyle::Default() {
    static const ComputedStyle d = MakeDefault();
    return d;
}

// A linear search that returns the first entry of that name. The pointer leads into the shared
// list, so it is good for as long as that list lives and stays unchanged.
const std::string* ComputedStyle::FindCustom(const std::string& name) const {
    // Null in a style that was built empty instead of copied from Default().
    if (!custom) return nullptr;
    for (auto& [k, v] : *custom)
        if (k == name) return &v;
    return nullptr;
}

bool ComputedStyle::TryGetCustomColor(const std::string& name, Engine::Color& out) const {
    const std::string* raw = FindCustom(name);
    if (!raw) return false;
    // Parsing goes into a local so that out keeps its old value when the text is not a colour.
    // CustomColor depends on this to return its transparent start value.
    Engine::Color c;
    if (!ParseColor(*raw, c)) return false;
    out = c;
    return true;
}

Engine::Color ComputedStyle::CustomColor(const std::string& name) const {
    Engine::Color c = Engine::Color::Clear();
    // The result can be ignored because c changes only on success.
    TryGetCustomColor(name, c);
    return c;
}

bool ComputedStyle::TryGetCustomFloat(const std::string& name, float& out) const {
    const std::string* raw = FindCustom(name);
    if (!raw) return false;
    // Success here is whatever ParseNumber reports; a missing name returned earlier without
    // touching out.
    return ParseNumber(*raw, out);
}

// Packs a property into up to four floats plus units. Keywords, images and lists match no branch
// and come back as four zeros in px, so a caller has to check that the property is animatable
// before relying on the result.
AnimValue ReadAnimValue(const ComputedStyle& s, PropertyId id) {
    AnimValue v;
    const int i = static_cast<int>(id);
    if (i >= kFirstLength && i < kFirstNumber) {
        Length l = s.LengthOf(id);
        v.v[0] = l.value;
        // The unit travels with the number, because 50 px and 50% would otherwise look alike.
        v.unit[0] = l.unit;
    } else if (i >= kFirstNumber && i < kFirstColor) {
        v.v[0] = s.Number(id);
    } else if (i >= kFirstColor && i < kFirstOther) {
        Engine::Color c = s.ColorOf(id);
        v.v[0] = c.r, v.v[1] = c.g, v.v[2] = c.b, v.v[3] = c.a;
    } else if (id == PropertyId::Translate || id == PropertyId::TransformOrigin) {
        // Both properties are pairs of lengths, so one pointer to the right array serves for
        // either.
        const Length* l = id == PropertyId::Translate ? s.translate : s.origin;
        v.v[0] = l[0].value, v.v[1] = l[1].value;
        v.unit[0] = l[0].unit, v.unit[1] = l[1].unit;
    } else if (id == PropertyId::Scale) {
        v.v[0] = s.scale.x, v.v[1] = s.scale.y;
    }
    return v;
}

// The mirror of ReadAnimValue: slots and units must be used the same way in both, or a value
// changes on the round trip. For kinds without a branch the style is left alone.
void WriteAnimValue(ComputedStyle& s, PropertyId id, const AnimValue& v) {
    const int i = static_cast<int>(id);
    if (i >= kFirstLength && i < kFirstNumber) {
        s.LengthOf(id) = Length{v.v[0], v.unit[0]};
    } else if (i >= kFirstNumber && i < kFirstColor) {
        s.Number(id) = v.v[0];
    } else if (i >= kFirstColor && i < kFirstOther) {
        s.ColorOf(id) = Engine::Color(v.v[0], v.v[1], v.v[2], v.v[3]);
    } else if (id == PropertyId::Translate || id == PropertyId::TransformOrigin) {
        Length* l = id == PropertyId::Translate ? s.translate : s.origin;
        l[0] = Length{v.v[0], v.unit[0]};
        l[1] = Length{v.v[1], v.unit[1]};
    } else if (id == PropertyId::Scale) {
        s.scale = {v.v[0], v.v[1]};
    }
}

bool CanInterpolate(PropertyId id, const AnimValue& a, const AnimValue& b) {
    if (!InfoOf(id).animatable) return false;
    const ValueKind k = InfoOf(id).kind;
    auto blendable = [](LengthUnit x, LengthUnit y) {
        // Equal units are not enough: auto to auto is refused too, as there is no number to blend.
        // 10 px to 50% is refused because the sum would need the containing size.
        return x == y && (x == LengthUnit::Px || x == LengthUnit::Percent);
    };
    if (k == ValueKind::Length) return blendable(a.unit[0], b.unit[0]);
    // Both axes must blend; if x goes from px to px but y from px to %, the whole property jumps.
    if (k == ValueKind::Length2) return blendable(a.unit[0], b.unit[0]) && blendable(a.unit[1], b.unit[1]);
    // Numbers, colours and scale carry no units, so being animatable is enough.
    return true;
}

AnimValue Interpolate(const AnimValue& a, const AnimValue& b, float t) {
    // Starting from b takes over its units, which equal those of a once CanInterpolate has agreed.
    AnimValue r = b;
    // From 10 to 30 at t = 0.25 this gives 10 + 20 * 0.25 = 15. t is not clamped, so an easing
    // that overshoots to 1.1 gives 32.
    for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] + (b.v[i] - a.v[i]) * t;
    return r;
}

bool SameValue(const ComputedStyle& a, const ComputedStyle& b, PropertyId id) {
    const int i = static_cast<int>(id);
    // The tests run in ascending id order, so each one needs just the upper end of its group.
    if (i < kFirstLength) return a.Keyword(id) == b.Keyword(id);
    if (i < kFirstNumber) return a.LengthOf(id) == b.LengthOf(id);
    if (i < kFirstColor) return a.Number(id) == b.Number(id);
    if (i < kFirstOther) return a.ColorOf(id) == b.ColorOf(id);
    switch (id) {
        case PropertyId::Translate: return a.translate[0] == b.translate[0] && a.translate[1] == b.translate[1];
        case PropertyId::TransformOrigin: return a.origin[0] == b.origin[0] && a.origin[1] == b.origin[1];
        case PropertyId::Scale: return a.scale == b.scale;
        case PropertyId::BackgroundImage: return a.backgroundImage == b.backgroundImage;
        // The four transition properties share one object, so a change to one of them shows up as
        // a difference in all four. Pointers are compared, not contents: separately allocated
        // lists with equal entries count as different.
        default: return a.transitions == b.transitions;
    }
}

}  // namespace Engine::UI
