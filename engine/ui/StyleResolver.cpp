/*
 * Walks the element tree from the root and gives dirty elements their final style. For an element
 * it collects the matching rules from the sheets in scope, sorts them by precedence and applies
 * them over the defaults and inherited values, with inline declarations last. Two results are
 * kept: _computed is the cascade's outcome, while _resolved is that outcome with running
 * transitions written over it, and is what children inherit from. Context carries the state of the
 * pass through the recursion: the stack of sheets, a reused match list and the elements to notify
 * once the walk has ended.
 */
#include "ui/StyleResolver.h"

#include <algorithm>
#include <list>

#include "core/Log.h"
#include "core/ScratchVector.h"
#include "ui/Panel.h"
#include "ui/StyleParser.h"
#include "ui/VisualElement.h"

namespace Engine::UI {

namespace {

// Copied from the parent before any rule applies, and compared again by InheritedEqual to decide
// whether children must be restyled. Custom properties are inherited too, but apart from this
// list.
constexpr PropertyId kInherited[] = {
    PropertyId::Visibility, PropertyId::FontWeight, PropertyId::TextAlign,        PropertyId::VerticalAlign,
    PropertyId::WhiteSpace, PropertyId::FontSize,   PropertyId::TextOutlineWidth, PropertyId::Color,
    PropertyId::TextOutlineColor,
};

const std::vector<PropertyId>& AnimatableIds() {
    static const std::vector<PropertyId> ids = [] {
        std::vector<PropertyId> v;
        for (int i = 0; i < kPropertyCount; ++i)
            if (InfoOf(static_cast<PropertyId>(i)).animatable) v.push_back(static_cast<PropertyId>(i));
        return v;
    }();
    return ids;
}

// Picks the storage from the id's place in the enum: keywords, lengths, numbers, colours, then the
// rest, so PropertyId must stay grouped in that order. Transition ids match no branch and copy
// nothing; they travel through Building instead.
void CopyProperty(ComputedStyle& dst, const ComputedStyle& src, PropertyId id) {
    const int i = static_cast<int>(id);
    if (i < kFirstLength) dst.Keyword(id) = src.Keyword(id);
    else if (i < kFirstNumber) dst.LengthOf(id) = src.LengthOf(id);
    else if (i < kFirstColor) dst.Number(id) = src.Number(id);
    else if (i < kFirstOther) dst.ColorOf(id) = src.ColorOf(id);
    else if (id == PropertyId::Translate) dst.translate[0] = src.translate[0], dst.translate[1] = src.translate[1];
    else if (id == PropertyId::TransformOrigin) dst.origin[0] = src.origin[0], dst.origin[1] = src.origin[1];
    else if (id == PropertyId::Scale) dst.scale = src.scale;
    else if (id == PropertyId::BackgroundImage) dst.backgroundImage = src.backgroundImage;
}

// The transition lists being cascaded, as pointers into the declarations that set them (null: the
// default list), so restyling an element copies no list unless its transitions really changed.
struct Building {
    const std::vector<std::string>* properties = nullptr;
    const std::vector<float>* durations = nullptr;
    const std::vector<Ease>* eases = nullptr;
    const std::vector<float>* delays = nullptr;
    // Also set when `initial` puts a pointer back to null. While it stays false, Compute leaves
    // the default style's lists in place.
    bool touched = false;
    // Declarations made from var() text live only as long as their parse; transition ones are kept here.
    std::list<StyleDeclaration> kept;
};

const TransitionLists& DefaultTransitions() {
    static const TransitionLists lists;
    return lists;
}

// The cascaded lists, sharing `previous` when they hold the same values.
std::shared_ptr<const TransitionLists> BuiltTransitions(const Building& b,
                                                        const std::shared_ptr<const TransitionLists>& previous) {
    const TransitionLists& def = DefaultTransitions();
    const auto& properties = b.properties ? *b.properties : def.properties;
    const auto& durations = b.durations ? *b.durations : def.durations;
    const auto& eases = b.eases ? *b.eases : def.eases;
    const auto& delays = b.delays ? *b.delays : def.delays;
    // Values are compared, not pointers, since equal lists may come from different rules.
    // Returning the old object saves an allocation on restyles that change nothing here.
    if (previous && previous->properties == properties && previous->durations == durations &&
        previous->eases == eases && previous->delays == delays)
        return previous;
    auto lists = std::make_shared<TransitionLists>();
    lists->properties = properties;
    lists->durations = durations;
    lists->eases = eases;
    lists->delays = delays;
    return lists;
}

// Writes one longhand over whatever the style holds, so callers must go from lowest to highest
// precedence. Transition lists are only pointed at, so `d` has to live until BuiltTransitions has
// copied them.
void ApplyDeclaration(ComputedStyle& cs, const StyleDeclaration& d, Building& b) {
    const PropertyId id = d.id;
    const StyleValue& v = d.value;
    const int i = static_cast<int>(id);
    // The style was seeded with the parent's inherited values, so `color: initial` must fetch the
    // default colour here. For a transition list, null means the default and drops what an earlier
    // rule set.
    if (v.initial) {
        if (i >= static_cast<int>(PropertyId::TransitionProperty)) {
            b.touched = true;
            if (id == PropertyId::TransitionProperty) b.properties = nullptr;
            if (id == PropertyId::TransitionDuration) b.durations = nullptr;
            if (id == PropertyId::TransitionTimingFunction) b.eases = nullptr;
            if (id == PropertyId::TransitionDelay) b.delays = nullptr;
            return;
        }
        CopyProperty(cs, ComputedStyle::Default(), id);
        return;
    }
    if (i < kFirstLength) cs.Keyword(id) = v.keyword;
    else if (i < kFirstNumber) cs.LengthOf(id) = v.length[0];
    else if (i < kFirstColor) cs.Number(id) = v.number;
    else if (i < kFirstOther) cs.ColorOf(id) = v.color;
    else {
        switch (id) {
            case PropertyId::Translate: cs.translate[0] = v.length[0], cs.translate[1] = v.length[1]; break;
            case PropertyId::TransformOrigin: cs.origin[0] = v.length[0], cs.origin[1] = v.length[1]; break;
            case PropertyId::Scale: cs.scale = v.vec; break;
            case PropertyId::BackgroundImage: cs.backgroundImage = v.image; break;
            case PropertyId::TransitionProperty: b.properties = &v.names, b.touched = true; break;
            case PropertyId::TransitionDuration: b.durations = &v.numbers, b.touched = true; break;
            case PropertyId::TransitionTimingFunction: b.eases = &v.eases, b.touched = true; break;
            case PropertyId::TransitionDelay: b.delays = &v.numbers, b.touched = true; break;
            default: break;
        }
    }
}

// `where` names the declaration's source for a warning; it is only asked when there is one.
template <class Where>
void ApplyVarDeclaration(ComputedStyle& cs, const std::string& name, const std::string& value, Building& b,
                         const Where& where) {
    // Substitution reads cs.custom, so the element's custom properties must be merged before this
    // runs.
    std::string substituted, error;
    std::vector<StyleDeclaration> decls;
    bool unknown = false;
    if (!SubstituteVars(value, cs.custom.get(), substituted, error) ||
        !ParseDeclaration(name, substituted, decls, error, unknown)) {
        // The whole declaration is dropped, and the value set by lower-ranked rules stays.
        Log::Warning(where() + ": " + name + ": " + error);
        return;
    }
    for (auto& d : decls) {
        if (static_cast<int>(d.id) >= static_cast<int>(PropertyId::TransitionProperty)) {
            // `decls` dies on return, but Building will point into this declaration. A std::list
            // keeps its elements in place as it grows, so pointers taken from earlier ones stay
            // valid.
            b.kept.push_back(std::move(d));
            ApplyDeclaration(cs, b.kept.back(), b);
        } else {
            ApplyDeclaration(cs, d, b);
        }
    }
}

// Tells whether a transition-property entry names this longhand: directly, through `all`, or
// through a shorthand. `border-width` covers `border-left-width`, which has both the prefix and
// the suffix, but not `border-left-color`.
bool Covers(const std::string& name, PropertyId id) {
    if (name == "all") return true;
    const std::string prop = NameOf(id);
    if (name == prop) return true;
    auto starts = [&](const char* p) { return prop.rfind(p, 0) == 0; };
    auto ends = [&](const char* s) {
        size_t n = std::char_traits<char>::length(s);
        return prop.size() >= n && prop.compare(prop.size() - n, n, s) == 0;
    };
    if (name == "margin") return starts("margin-");
    if (name == "padding") return starts("padding-");
    if (name == "border-width") return starts("border-") && ends("-width");
    if (name == "border-color") return starts("border-") && ends("-color");
    if (name == "border-radius") return starts("border-") && ends("-radius");
    // Direction and wrap share the `flex-` prefix but are no part of the `flex` shorthand.
    if (name == "flex") return starts("flex-") && id != PropertyId::FlexDirection && id != PropertyId::FlexWrap;
    return false;
}

// The last covering entry wins, so in `color, all` a colour takes the timing of `all`. Shorter
// lists repeat: with properties `color, width, height` and durations 0.2 and 0.5, height has index
// 2, 2 % 2 = 0, and gets 0.2 s. A zero duration returns false, which also keeps Compute from
// dividing by zero.
bool FindTransition(const TransitionLists& lists, PropertyId id, float& durationS, float& delayS, Ease& ease) {
    int found = -1;
    for (size_t i = 0; i < lists.properties.size(); ++i)
        if (Covers(lists.properties[i], id)) found = static_cast<int>(i);
    if (found < 0 || lists.durations.empty()) return false;
    const size_t f = static_cast<size_t>(found);
    durationS = lists.durations[f % lists.durations.size()];
    delayS = lists.delays.empty() ? 0.f : lists.delays[f % lists.delays.size()];
    ease = lists.eases.empty() ? Ease::OutQuad : lists.eases[f % lists.eases.size()];
    return durationS > 0.f;
}

bool AnyDuration(const TransitionLists& lists) {
    for (float d : lists.durations)
        if (d > 0.f) return true;
    return false;
}

// Keywords and lengths are compared whole, numbers just for the ids listed. A change to another
// number, a colour or a scale reports no layout change, so a new number that affects size has to
// be added to the list.
bool LayoutEqual(const ComputedStyle& a, const ComputedStyle& b) {
    if (a.keywords != b.keywords || a.lengths != b.lengths) return false;
    for (PropertyId id : {PropertyId::FlexGrow, PropertyId::FlexShrink, PropertyId::BorderLeftWidth,
                          PropertyId::BorderTopWidth, PropertyId::BorderRightWidth, PropertyId::BorderBottomWidth,
                          PropertyId::FontSize})
        if (a.Number(id) != b.Number(id)) return false;
    return true;
}

bool CustomEqual(const ComputedStyle& a, const ComputedStyle& b) {
    // Elements that set no custom property share their parent's pointer, which settles the
    // question without comparing strings.
    if (a.custom == b.custom) return true;
    if (!a.custom || !b.custom) return false;
    return *a.custom == *b.custom;
}

bool InheritedEqual(const ComputedStyle& a, const ComputedStyle& b) {
    for (PropertyId id : kInherited)
        if (!SameValue(a, b, id)) return false;
    return CustomEqual(a, b);
}

// Replaces in place, so a name is held once and the later, higher-ranked caller wins.
void SetCustom(CustomProperties& props, const std::string& name, const std::string& value) {
    for (auto& [k, v] : props)
        if (k == name) {
            v = value;
            return;
        }
    props.emplace_back(name, value);
}

bool MatchCompound(const CompoundSelector& c, const VisualElement& e) {
    if (!c.type.empty() && c.type != e.TypeName()) return false;
    if (!c.name.empty() && c.name != e.Name()) return false;
    // All requested states must be present; extra ones do not matter. A selector with hover and
    // focus fails on an element that is only hovered.
    if ((c.pseudo & e.PseudoStates()) != c.pseudo) return false;
    if (c.root && e.Parent() != nullptr) return false;
    for (const auto& cls : c.classes)
        if (!e.HasClass(cls)) return false;
    return true;
}

// Matches right to left, from the element up. A child combinator tries just the parent, a
// descendant one tries each ancestor in turn, so a failed nearer ancestor does not end the search:
// for `a > b c` with c in b in b in a, the inner b fails because its parent is b, and the outer
// one matches.
bool MatchFrom(const Selector& s, size_t index, const VisualElement& e) {
    if (!MatchCompound(s.parts[index], e)) return false;
    if (index == 0) return true;
    if (s.combinators[index - 1] == Combinator::Child) return e.Parent() && MatchFrom(s, index - 1, *e.Parent());
    for (const VisualElement* p = e.Parent(); p; p = p->Parent())
        if (MatchFrom(s, index - 1, *p)) return true;
    return false;
}

// One matching selector. `sheet` is the position in Context::sheets and `rule` the position in
// that sheet; they rank matches of equal specificity.
struct Match {
    int specificity;
    uint32_t sheet;
    uint32_t rule;
    const StyleSheet* source;
};

}  // namespace

bool StyleResolver::Matches(const Selector& selector, const VisualElement& element) {
    // Without the empty test, size() - 1 would wrap round to a huge index.
    return !selector.parts.empty() && MatchFrom(selector, selector.parts.size() - 1, element);
}

namespace {

struct Context {
    Panel& panel;
    double now;
    // Works as a stack: the theme sheet first, then the sheets of the elements from the root to
    // the current one.
    std::vector<const StyleSheet*>& sheets;
    std::vector<Match>& matches;
    std::vector<std::shared_ptr<VisualElement>>& customResolved;
    bool layoutChanged = false;
    bool pseudoInAncestors = false;  // a sheet met in this pass has "a:hover b" selectors
};

}  // namespace

class StyleResolverImpl {
public:
    // Returns true on the first styling, or when a value that children inherit has changed.
    static bool Compute(Context& ctx, VisualElement& e, const ComputedStyle* parent);
    static void Walk(Context& ctx, VisualElement& e, const ComputedStyle* parent, bool force);
};

bool StyleResolverImpl::Compute(Context& ctx, VisualElement& e, const ComputedStyle* parent) {
    auto& matches = ctx.matches;
    matches.clear();
    for (uint32_t si = 0; si < ctx.sheets.size(); ++si) {
        const StyleSheet* sheet = ctx.sheets[si];
        // A bucket vouches for one part of the rightmost compound, so each candidate still goes
        // through the full match. A rule with two matching selectors is added twice; the stronger
        // one, applied later, decides its rank.
        auto consider = [&](const std::vector<StyleSheet::Entry>* list) {
            if (!list) return;
            for (const auto& entry : *list) {
                const Selector& sel = sheet->Rules()[entry.rule].selectors[entry.selector];
                if (StyleResolver::Matches(sel, e)) matches.push_back({sel.specificity, si, entry.rule, sheet});
            }
        };
        if (!e.Name().empty()) consider(sheet->ByName(e.Name()));
        for (const auto& cls : e.Classes()) consider(sheet->ByClass(cls));
        consider(sheet->ByType(e.TypeName()));
        consider(&sheet->Universal());
    }
    // Ascending, so stronger rules are applied later and overwrite. At equal specificity a sheet
    // nearer the element beats one further up, and a later rule beats an earlier one. Full ties
    // can only be selectors of the same rule, so the unstable sort does no harm.
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.specificity != b.specificity) return a.specificity < b.specificity;
        if (a.sheet != b.sheet) return a.sheet < b.sheet;
        return a.rule < b.rule;
    });

    ComputedStyle cs = ComputedStyle::Default();
    if (parent) {
        for (PropertyId id : kInherited) CopyProperty(cs, *parent, id);
        cs.custom = parent->custom;
    }
    const InlineStyle& inl = e.Style();
    bool anyCustom = !inl.Custom().empty();
    for (const auto& m : matches) anyCustom = anyCustom || !m.source->Rules()[m.rule].custom.empty();
    // Custom properties are merged before the first declaration is applied, as var() may name one
    // set by a stronger rule. The merge fills a new object because cs.custom still points at the
    // parent's; with nothing to add, that pointer stays shared.
    if (anyCustom) {
        auto merged = std::make_shared<CustomProperties>(cs.custom ? *cs.custom : CustomProperties{});
        for (const auto& m : matches)
            for (const auto& [k, v] : m.source->Rules()[m.rule].custom) SetCustom(*merged, k, v);
        for (const auto& [k, v] : inl.Custom()) SetCustom(*merged, k, v);
        cs.custom = std::move(merged);
    }
    Building b;
    for (const auto& m : matches) {
        const StyleRule& rule = m.source->Rules()[m.rule];
        for (const auto& d : rule.declarations) ApplyDeclaration(cs, d, b);
        for (const auto& [name, value] : rule.varDeclarations)
            ApplyVarDeclaration(cs, name, value, b,
                                [&] { return m.source->SourceName() + ":" + std::to_string(rule.line); });
    }
    // Inline style comes after every rule and so beats any specificity.
    for (const auto& d : inl.Declarations()) ApplyDeclaration(cs, d, b);
    for (const auto& [name, value] : inl.VarDeclarations())
        ApplyVarDeclaration(cs, name, value, b, [&] { return "inline style of '" + e.Name() + "'"; });
    if (b.touched) cs.transitions = BuiltTransitions(b, e._computed.transitions);

    const bool first = !e._styled;
    ComputedStyle resolved;
    if (first) {
        e._transitions.clear();
        resolved = cs;
    } else {
        // Running transitions need the loop even when the new style has no durations: their
        // entries must go once the target changes.
        if (AnyDuration(*cs.transitions) || !e._transitions.empty()) {
            for (PropertyId id : AnimatableIds()) {
                // Compares the old and new targets, not the value on show, so a transition whose
                // target is unchanged runs on undisturbed.
                if (SameValue(e._computed, cs, id)) continue;
                // Starts from the resolved value, which may be partway through a transition. If a
                // linear move from 0 to 100 shows 50 when the target returns to 0, the new one
                // runs from 50 to 0 without a jump. Erasing the old entry leaves at most one per
                // property.
                AnimValue from = ReadAnimValue(e._resolved, id);
                std::erase_if(e._transitions, [&](const VisualElement::ActiveTransition& t) { return t.property == id; });
                const size_t bit = static_cast<size_t>(id);
                if (e._animatedProperties.test(bit) || e._animationWrites.test(bit)) continue;
                float duration, delay;
                Ease ease;
                if (!FindTransition(*cs.transitions, id, duration, delay, ease)) continue;
                AnimValue to = ReadAnimValue(cs, id);
                if (from == to || !CanInterpolate(id, from, to)) continue;
                // The lists hold seconds; the clock and the stored times are in milliseconds.
                e._transitions.push_back({id, from, to, ctx.now, delay * 1000.f, duration * 1000.f, ease});
            }
        }
        resolved = cs;
        for (const auto& t : e._transitions) {
            // With a delay of 0.1 s and a duration of 0.3 s, 250 ms after the start elapsed is 150
            // and u is 150 / 300 = 0.5. During the delay u is 0, which keeps the starting value on
            // show. Past the end it is capped at 1; finished entries are not removed here.
            double elapsed = ctx.now - t.startMs - t.delayMs;
            float u = elapsed <= 0.0 ? 0.f : static_cast<float>(std::min(1.0, elapsed / t.durationMs));
            WriteAnimValue(resolved, t.property, Interpolate(t.from, t.to, Evaluate(t.ease, u)));
        }
    }
    e._animationWrites.reset();
    // These comparisons need the previous _resolved, so they come before the moves below.
    if (first || !LayoutEqual(e._resolved, resolved)) ctx.layoutChanged = true;
    const bool inheritedChanged = first || !InheritedEqual(e._resolved, resolved);
    const bool customChanged = first ? !resolved.custom->empty() : !CustomEqual(e._resolved, resolved);
    e._computed = std::move(cs);
    e._resolved = std::move(resolved);
    e._styled = true;
    if (!e._transitions.empty()) ctx.panel.TransitionsStarted(e);
    // Queued, not sent, because a handler could alter the tree while Walk is iterating over
    // children. The shared pointer keeps the element alive until then.
    if (customChanged && !e._resolved.custom->empty() && e.HasCallbacks(EventTypeOf<CustomStyleResolvedEvent>()))
        ctx.customResolved.push_back(e.shared_from_this());
    return inheritedChanged;
}

// Restyles this element if it is dirty or forced, then descends only where needed. A forced child
// forces its own children, so one inherited change recomputes the whole subtree. Below clean,
// unforced elements, a dirty one is reached solely through _descendantStyleDirty set on its
// ancestors.
void StyleResolverImpl::Walk(Context& ctx, VisualElement& e, const ComputedStyle* parent, bool force) {
    const size_t pushed = e._styleSheets.size();
    // Pushed even for a clean element, since dirty descendants match against these sheets too.
    for (auto& s : e._styleSheets) {
        ctx.sheets.push_back(s.get());
        if (s->HasPseudoInAncestors()) ctx.pseudoInAncestors = true;
    }
    const bool self = force || e._styleDirty != VisualElement::Dirty::None;
    bool childForce = force || e._styleDirty == VisualElement::Dirty::Subtree;
    // Compute has to run before the children, which inherit from the _resolved it writes.
    if (self && Compute(ctx, e, parent)) childForce = true;
    e._styleDirty = VisualElement::Dirty::None;
    const bool descend = childForce || e._descendantStyleDirty;
    e._descendantStyleDirty = false;
    if (descend)
        for (auto& c : e._children) Walk(ctx, *c, &e._resolved, childForce);
    // Pops this element's sheets so that its siblings do not match against them.
    ctx.sheets.resize(ctx.sheets.size() - pushed);
}

// Puts the theme sheet at the bottom of the stack, where it loses ties to the elements' own
// sheets, then walks from the root with no parent style.
bool StyleResolver::Resolve(Panel& panel) {
    ScratchVector<const StyleSheet*> sheets;
    ScratchVector<Match> matches;
    ScratchVector<std::shared_ptr<VisualElement>> customResolved;
    Context ctx{panel, panel.Now(), *sheets, *matches, *customResolved, false, false};
    if (panel.Settings() && panel.Settings()->ThemeStyleSheet()) {
        ctx.sheets.push_back(panel.Settings()->ThemeStyleSheet().get());
        if (panel.Settings()->ThemeStyleSheet()->HasPseudoInAncestors()) panel._pseudoInAncestors = true;
    }
    StyleResolverImpl::Walk(ctx, panel.Root(), nullptr, false);
    if (ctx.pseudoInAncestors) panel._pseudoInAncestors = true;
    ++panel._stylePasses;
    panel.BumpTransform();
    // Sent after the walk, when the elements' styles and dirty flags have been brought up to date.
    for (auto& e : ctx.customResolved) {
        CustomStyleResolvedEvent ev;
        e->SendEvent(ev);
    }
    return ctx.layoutChanged;
}

}  // namespace Engine::UI
