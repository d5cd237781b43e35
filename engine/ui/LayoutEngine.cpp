/*
 * Computes element rectangles with a flexbox algorithm over already resolved styles. Run gives the
 * root its rectangle and calls Node, which recurses in two ways: with perform false it only
 * returns a size, with perform true it also places the children and descends into them. One
 * placing call gathers items, breaks them into lines, settles main and then cross sizes, and
 * positions in-flow children before absolute ones. Undefined lengths are NaN throughout. Measured
 * sizes are cached on the elements for the length of one run, and changed rectangles are reported
 * with their old values.
 */
#include "ui/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ScratchVector.h"
#include "ui/VisualElement.h"

namespace Engine::UI {

namespace {

// Stands for "no definite value", so it must be tested with Def: an ordinary == comparison with
// NaN is false even against itself.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline bool Def(float v) { return !std::isnan(v); }
inline float Or0(float v) { return Def(v) ? v : 0.f; }
// Two undefined values count as equal. With plain == a cached measurement taken with an undefined
// size would never be found again.
inline bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

struct Edges {
    float l = 0, t = 0, r = 0, b = 0;
};

// All four sides resolve against the width, top and bottom included, as CSS does for percentage
// padding. A side that cannot be resolved counts as zero.
Edges Padding(const ComputedStyle& s, float baseW) {
    return {Or0(s.LengthOf(PropertyId::PaddingLeft).Resolve(baseW)), Or0(s.LengthOf(PropertyId::PaddingTop).Resolve(baseW)),
            Or0(s.LengthOf(PropertyId::PaddingRight).Resolve(baseW)),
            Or0(s.LengthOf(PropertyId::PaddingBottom).Resolve(baseW))};
}

Edges Border(const ComputedStyle& s) {
    return {s.borderLeftWidth(), s.borderTopWidth(), s.borderRightWidth(), s.borderBottomWidth()};
}

// The order decides conflicts: the maximum applies first, so the minimum beats it, and the floor
// beats both. For v 100, mn 80, mx 60 and floor 10 the value goes to 60, then 80, and stays 80.
// Undefined limits are skipped.
float ClampSize(float v, float mn, float mx, float floor) {
    if (Def(mx)) v = std::min(v, mx);
    if (Def(mn)) v = std::max(v, mn);
    return std::max(v, floor);
}

bool IsRow(FlexDirection d) { return d == FlexDirection::Row || d == FlexDirection::RowReverse; }
bool IsReverse(FlexDirection d) { return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse; }

// Working data for one in-flow child. Main is the axis of the flex direction and cross the other
// one; in the two-element arrays index 0 is the left or top side and index 1 the right or bottom
// side, even in reversed directions.
struct Item {
    VisualElement* e;
    const ComputedStyle* s;
    float marginMain[2], marginCross[2];
    bool autoMain[2], autoCross[2];
    float crossSize;  // definite cross size or NaN
    // These are filled in order: basis is the starting main size, hypo is basis after its limits,
    // target is the size after growing or shrinking, and cross is the size on the other axis.
    float basis, hypo, target, cross;
    float minMain, maxMain, minCross, maxCross;
    float pbMain, pbCross;
    Align align;
    bool stretch;
    bool frozen;
    // How far the limits moved the size in the current round: positive if a minimum raised it,
    // negative if a maximum cut it.
    float violation;
};

// A half-open range of item indices, so begin equal to end is an empty line. The cross field
// becomes the largest cross size among its items, margins included, unless the container dictates
// it.
struct Line {
    size_t begin, end;
    float cross = 0.f;
};

}  // namespace

class LayoutNode {
public:
    uint64_t generation;
    // Not owned: this is the caller's vector and has to stay alive for the whole run.
    std::vector<LayoutEngine::Change>* changes;

    // An unchanged rectangle returns early and produces no change record. A pure move is recorded
    // but does not mark the element for repaint; a new width or height does both. The element must
    // be owned by a shared_ptr, as shared_from_this requires.
    void SetRect(VisualElement& e, RectF r) {
        RectF old = e._layout;
        if (SameFloat(old.x, r.x) && SameFloat(old.y, r.y) && SameFloat(old.w, r.w) && SameFloat(old.h, r.h)) return;
        e._layout = r;
        if (!SameFloat(old.w, r.w) || !SameFloat(old.h, r.h)) e.MarkDirtyRepaint();
        changes->push_back({e.shared_from_this(), old});
    }

    // Covers the whole subtree because Node does not descend into hidden children, whose
    // descendants would otherwise keep rectangles from when they were shown.
    void ZeroOut(VisualElement& e) {
        SetRect(e, {0, 0, 0, 0});
        for (auto& c : e._children) ZeroOut(*c);
    }

    Vector2 Node(VisualElement& e, float availW, MeasureMode wm, float availH, MeasureMode hm, float ownerW,
                 float ownerH, bool perform);
};

// Sizes passed in and returned include padding and border. An availW or availH is a fixed size
// with Exactly, an upper limit with AtMost and ignored with Undefined. The owner sizes are the
// base for this element's own percentages.
Vector2 LayoutNode::Node(VisualElement& e, float availW, MeasureMode wm, float availH, MeasureMode hm, float ownerW,
                         float ownerH, bool perform) {
    const ComputedStyle& s = e._resolved;
    // Only measuring may answer from the cache; a placing call has to run through so that the
    // children get their rectangles.
    if (!perform && e._measureGeneration == generation) {
        for (uint8_t i = 0; i < e._measureCount; ++i) {
            const auto& c = e._measureCache[i];
            if (c.wm == wm && c.hm == hm && SameFloat(c.w, availW) && SameFloat(c.h, availH)) return {c.outW, c.outH};
        }
    }
    auto remember = [&](Vector2 out) {
        // The first result of a new run discards entries left from the previous one, so no
        // separate clearing pass over the tree is needed.
        if (e._measureGeneration != generation) {
            e._measureGeneration = generation;
            e._measureCount = 0;
        }
        // Once the cache is full, index 3 is overwritten each time and the other entries stay.
        auto& slot = e._measureCache[e._measureCount < e._measureCache.size() ? e._measureCount++ : 3];
        slot = {availW, availH, wm, hm, out.x, out.y};
        return out;
    };

    const Edges pad = Padding(s, ownerW);
    const Edges bor = Border(s);
    const float pbW = pad.l + pad.r + bor.l + bor.r;
    const float pbH = pad.t + pad.b + bor.t + bor.b;
    const float minW = s.LengthOf(PropertyId::MinWidth).Resolve(ownerW);
    const float maxW = s.LengthOf(PropertyId::MaxWidth).Resolve(ownerW);
    const float minH = s.LengthOf(PropertyId::MinHeight).Resolve(ownerH);
    const float maxH = s.LengthOf(PropertyId::MaxHeight).Resolve(ownerH);
    // Turns a content size into an outer size. An Exactly size is taken as it is, since the caller
    // has already applied the limits. With content 300, padding and border 20 and AtMost 250, the
    // width becomes 320 and is then cut to 250.
    auto finish = [&](float contentW, float contentH) {
        float w = wm == MeasureMode::Exactly ? availW : ClampSize(contentW + pbW, minW, maxW, pbW);
        float h = hm == MeasureMode::Exactly ? availH : ClampSize(contentH + pbH, minH, maxH, pbH);
        if (wm == MeasureMode::AtMost) w = std::max(std::min(w, availW), Def(minW) ? std::min(minW, availW) : 0.f);
        if (hm == MeasureMode::AtMost) h = std::max(std::min(h, availH), Def(minH) ? std::min(minH, availH) : 0.f);
        return Vector2{w, h};
    };
    // Only the placing pass stores padding, since a measuring pass may have resolved percentages
    // against a width that was not yet known.
    if (perform) {
        e._resolvedPadding[0] = pad.l, e._resolvedPadding[1] = pad.t;
        e._resolvedPadding[2] = pad.r, e._resolvedPadding[3] = pad.b;
    }

    // Content is measured only for elements without children; once there are children, they
    // determine the size.
    if (e.HasMeasure() && e._children.empty()) {
        if (wm == MeasureMode::Exactly && hm == MeasureMode::Exactly) return {availW, availH};
        float innerW = wm == MeasureMode::Undefined ? kNaN : std::max(0.f, availW - pbW);
        float innerH = hm == MeasureMode::Undefined ? kNaN : std::max(0.f, availH - pbH);
        Vector2 m = e.MeasureContent(innerW, wm, innerH, hm);
        Vector2 out = finish(m.x, m.y);
        return perform ? out : remember(out);
    }
    // With both sizes fixed the children cannot alter the answer, so measuring stops before
    // visiting them.
    if (!perform && wm == MeasureMode::Exactly && hm == MeasureMode::Exactly) return {availW, availH};

    const FlexDirection dir = s.flexDirection();
    const bool row = IsRow(dir);
    const float innerW = wm == MeasureMode::Undefined ? kNaN : std::max(0.f, availW - pbW);
    const float innerH = hm == MeasureMode::Undefined ? kNaN : std::max(0.f, availH - pbH);
    const float mainInner = row ? innerW : innerH;
    const float crossInner = row ? innerH : innerW;
    const MeasureMode mainMode = row ? wm : hm;
    const MeasureMode crossMode = row ? hm : wm;
    // Percentages of children resolve only against sizes that are already known.
    const float baseW = wm == MeasureMode::Exactly ? innerW : kNaN;
    // An AtMost limit of 200 still bounds innerH but leaves this undefined, so a child with a
    // percentage height is treated as having no definite height.
    const float baseH = hm == MeasureMode::Exactly ? innerH : kNaN;

    ScratchVector<Item> itemsScratch;
    std::vector<Item>& items = *itemsScratch;
    items.reserve(e._children.size());
    bool anyAbsolute = false;
    for (auto& cp : e._children) {
        VisualElement& c = *cp;
        const ComputedStyle& cs = c._resolved;
        // Hidden children take no space and are zeroed at the end. Absolute ones wait until the
        // final size of this element is known.
        if (cs.display() == Display::None) continue;
        if (cs.position() == Position::Absolute) {
            anyAbsolute = true;
            continue;
        }
        Item it{};
        it.e = &c;
        it.s = &cs;
        const Length m[4] = {cs.LengthOf(PropertyId::MarginLeft), cs.LengthOf(PropertyId::MarginTop),
                             cs.LengthOf(PropertyId::MarginRight), cs.LengthOf(PropertyId::MarginBottom)};
        float mv[4];
        bool ma[4];
        for (int i = 0; i < 4; ++i) {
            ma[i] = m[i].IsAuto();
            mv[i] = Or0(m[i].Resolve(baseW));
        }
        // Picks from the order left, top, right, bottom. In a row the main pair is 0 and 2 and the
        // cross pair 1 and 3; in a column they swap.
        const int ml = row ? 0 : 1, mt = row ? 2 : 3, cl = row ? 1 : 0, ct = row ? 3 : 2;
        it.marginMain[0] = mv[ml], it.marginMain[1] = mv[mt];
        it.marginCross[0] = mv[cl], it.marginCross[1] = mv[ct];
        it.autoMain[0] = ma[ml], it.autoMain[1] = ma[mt];
        it.autoCross[0] = ma[cl], it.autoCross[1] = ma[ct];
        const Edges cp2 = Padding(cs, baseW);
        const Edges cb = Border(cs);
        const float cpbW = cp2.l + cp2.r + cb.l + cb.r, cpbH = cp2.t + cp2.b + cb.t + cb.b;
        it.pbMain = row ? cpbW : cpbH;
        it.pbCross = row ? cpbH : cpbW;
        const float cw = cs.width().Resolve(baseW), ch = cs.height().Resolve(baseH);
        const float mainSize = row ? cw : ch;
        it.crossSize = row ? ch : cw;
        it.minMain = cs.LengthOf(row ? PropertyId::MinWidth : PropertyId::MinHeight).Resolve(row ? baseW : baseH);
        it.maxMain = cs.LengthOf(row ? PropertyId::MaxWidth : PropertyId::MaxHeight).Resolve(row ? baseW : baseH);
        it.minCross = cs.LengthOf(row ? PropertyId::MinHeight : PropertyId::MinWidth).Resolve(row ? baseH : baseW);
        it.maxCross = cs.LengthOf(row ? PropertyId::MaxHeight : PropertyId::MaxWidth).Resolve(row ? baseH : baseW);
        it.align = cs.alignSelf() == Align::Auto ? s.alignItems() : cs.alignSelf();
        if (it.align == Align::Auto) it.align = Align::Stretch;
        // An auto cross margin or a definite cross size turns stretching off, since either of them
        // already decides how the cross space is used.
        it.stretch = it.align == Align::Stretch && !it.autoCross[0] && !it.autoCross[1] && !Def(it.crossSize);

        // The starting size comes from flex-basis, else from the width or height along the main
        // axis, else from measuring the content.
        float basis = cs.LengthOf(PropertyId::FlexBasis).Resolve(row ? baseW : baseH);
        if (!Def(basis)) basis = mainSize;
        if (!Def(basis)) {
            float cAvail = kNaN;
            MeasureMode cMode = MeasureMode::Undefined;
            // The cross limit matters even though only the main size is wanted: in a column, text
            // wraps at this width and its height follows. A definite cross size comes first, then
            // the full room when stretching in a fixed container, otherwise the room as an upper
            // limit.
            const float crossRoom = Def(crossInner) ? std::max(0.f, crossInner - it.marginCross[0] - it.marginCross[1]) : kNaN;
            if (Def(it.crossSize)) {
                cAvail = it.crossSize, cMode = MeasureMode::Exactly;
            } else if (it.stretch && crossMode == MeasureMode::Exactly) {
                cAvail = crossRoom, cMode = MeasureMode::Exactly;
            } else if (Def(crossRoom)) {
                cAvail = crossRoom, cMode = MeasureMode::AtMost;
            }
            Vector2 sz = row ? Node(c, kNaN, MeasureMode::Undefined, cAvail, cMode, baseW, baseH, false)
                             : Node(c, cAvail, cMode, kNaN, MeasureMode::Undefined, baseW, baseH, false);
            basis = row ? sz.x : sz.y;
        }
        it.basis = std::max(basis, it.pbMain);
        it.hypo = ClampSize(it.basis, it.minMain, it.maxMain, it.pbMain);
        items.push_back(it);
    }

    // Lines.
    ScratchVector<Line> linesScratch;
    std::vector<Line>& lines = *linesScratch;
    // Without a known main size there is nothing to wrap against, so all items share one line.
    const bool wrap = s.flexWrap() != Wrap::NoWrap && Def(mainInner);
    {
        Line cur{0, 0};
        float used = 0.f;
        for (size_t i = 0; i < items.size(); ++i) {
            float outer = items[i].hypo + items[i].marginMain[0] + items[i].marginMain[1];
            // With room 100 and items of 40, the third would reach 120 and starts a new line. The
            // test on i lets an item wider than the room sit alone instead of creating an empty
            // line before it, and 0.001 absorbs rounding.
            if (wrap && i > cur.begin && used + outer > mainInner + 0.001f) {
                cur.end = i;
                lines.push_back(cur);
                cur = Line{i, i};
                used = 0.f;
            }
            used += outer;
        }
        // The last line is added even when there are no items, so lines is never empty.
        cur.end = items.size();
        lines.push_back(cur);
    }

    // Flexible lengths and cross sizes per line.
    float contentMain = 0.f, contentCross = 0.f;
    for (Line& line : lines) {
        float sumHypo = 0.f, sumMargins = 0.f;
        for (size_t i = line.begin; i < line.end; ++i) {
            sumHypo += items[i].hypo;
            sumMargins += items[i].marginMain[0] + items[i].marginMain[1];
        }
        // Only a fixed main size gives items space to grow into. With AtMost they may have to
        // shrink to the limit, and with Undefined they keep their hypothetical sizes.
        float avail;
        if (mainMode == MeasureMode::Exactly) avail = mainInner;
        else if (mainMode == MeasureMode::AtMost) avail = std::min(mainInner, sumHypo + sumMargins);
        else avail = sumHypo + sumMargins;
        const float free = avail - sumHypo - sumMargins;
        const bool growing = free > 0.f;
        for (size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            it.target = it.hypo;
            // Items with a zero factor keep their hypothetical size and take no part in the
            // sharing below.
            it.frozen = growing ? it.s->flexGrow() <= 0.f : (free < 0.f ? it.s->flexShrink() <= 0.f : true);
        }
        // Space is shared again after limits interfere. With avail 300 and three items of basis 0
        // and grow 1, each gets 100; if the first has maximum 50 it freezes there, and the next
        // round gives the others 250 / 2 = 125. A round freezes at least one open item, so the
        // item count bounds the loop.
        for (size_t guard = 0; guard <= line.end - line.begin; ++guard) {
            float fixed = 0.f, factor = 0.f;
            bool anyOpen = false;
            for (size_t i = line.begin; i < line.end; ++i) {
                const Item& it = items[i];
                if (it.frozen) {
                    fixed += it.target;
                } else {
                    anyOpen = true;
                    // Open items count with their basis, not the target of the last round, because
                    // each round shares the space out from the start.
                    fixed += it.basis;
                    // Shrinking is weighted by basis so that large items give up more. For bases
                    // 200 and 100, shrink 1 and avail 240, the missing 60 is split 40 and 20,
                    // leaving 160 and 80.
                    factor += growing ? it.s->flexGrow() : it.s->flexShrink() * it.basis;
                }
            }
            if (!anyOpen) break;
            const float remaining = avail - sumMargins - fixed;
            float totalViolation = 0.f;
            for (size_t i = line.begin; i < line.end; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                float t = it.basis;
                // The factor is zero when the remaining shrinkable items all have basis 0;
                // skipping the share avoids a division by zero.
                if (factor > 0.f)
                    t += remaining * (growing ? it.s->flexGrow() : it.s->flexShrink() * it.basis) / factor;
                float clamped = ClampSize(t, it.minMain, it.maxMain, it.pbMain);
                it.violation = clamped - t;
                it.target = clamped;
                totalViolation += it.violation;
            }
            for (size_t i = line.begin; i < line.end; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                // A positive total means minimums took more than the fair share, so those items
                // freeze and the rest divide what is left; a negative total freezes the ones held
                // by a maximum. Near zero, everything fits and all open items freeze.
                if (std::fabs(totalViolation) < 1e-4f || (totalViolation > 0.f && it.violation > 0.f) ||
                    (totalViolation < 0.f && it.violation < 0.f))
                    it.frozen = true;
            }
        }
        float lineMain = 0.f;
        for (size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            lineMain += it.target + it.marginMain[0] + it.marginMain[1];
            if (Def(it.crossSize)) {
                it.cross = ClampSize(it.crossSize, it.minCross, it.maxCross, it.pbCross);
            } else {
                const float crossRoom =
                    Def(crossInner) ? std::max(0.f, crossInner - it.marginCross[0] - it.marginCross[1]) : kNaN;
                float cAvail = kNaN;
                MeasureMode cMode = MeasureMode::Undefined;
                if (it.stretch && crossMode == MeasureMode::Exactly) cAvail = crossRoom, cMode = MeasureMode::Exactly;
                else if (Def(crossRoom)) cAvail = crossRoom, cMode = MeasureMode::AtMost;
                // Measured again with the main size now fixed, since growing or shrinking can
                // change the cross size, for example when text in a row wraps differently.
                Vector2 sz = row ? Node(*it.e, it.target, MeasureMode::Exactly, cAvail, cMode, baseW, baseH, false)
                                 : Node(*it.e, cAvail, cMode, it.target, MeasureMode::Exactly, baseW, baseH, false);
                it.cross = ClampSize(row ? sz.y : sz.x, it.minCross, it.maxCross, it.pbCross);
            }
            line.cross = std::max(line.cross, it.cross + it.marginCross[0] + it.marginCross[1]);
        }
        // A lone line fills a container of fixed cross size, so alignment works with the full room
        // and not just the tallest item.
        if (lines.size() == 1 && crossMode == MeasureMode::Exactly) line.cross = crossInner;
        for (size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            // Stretching has to wait until the whole line has been measured. In a line of 60 with
            // margins 5 and 5 the item becomes 50, within its own limits.
            if (it.stretch)
                it.cross = ClampSize(line.cross - it.marginCross[0] - it.marginCross[1], it.minCross, it.maxCross,
                                     it.pbCross);
        }
        // The longest line sets the main size, while the lines add up along the cross axis.
        contentMain = std::max(contentMain, lineMain);
        contentCross += line.cross;
    }

    Vector2 size = row ? finish(contentMain, contentCross) : finish(contentCross, contentMain);
    // No rectangle has been written up to here, so measuring leaves the layout untouched.
    if (!perform) return remember(size);

    // Placement.
    const float w = size.x, h = size.y;
    const float finalInnerW = std::max(0.f, w - pbW), finalInnerH = std::max(0.f, h - pbH);
    const float finalMain = row ? finalInnerW : finalInnerH;
    const float finalCross = row ? finalInnerH : finalInnerW;
    const bool reverse = IsReverse(dir);
    const bool wrapReverse = s.flexWrap() == Wrap::WrapReverse;
    if (lines.size() == 1) {
        Line& line = lines[0];
        // The final size can differ from the measured content, for example through a minimum
        // height, so the single line and its stretched items are fitted to it again.
        line.cross = finalCross;
        for (size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            if (it.stretch)
                it.cross = ClampSize(line.cross - it.marginCross[0] - it.marginCross[1], it.minCross, it.maxCross,
                                     it.pbCross);
        }
    }
    float crossOffset = 0.f;
    for (const Line& line : lines) {
        float used = 0.f;
        int autoCount = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
            used += items[i].target + items[i].marginMain[0] + items[i].marginMain[1];
            autoCount += items[i].autoMain[0] + items[i].autoMain[1];
        }
        float free = finalMain - used;
        float lead = 0.f, between = 0.f, autoSize = 0.f;
        const size_t n = line.end - line.begin;
        // Auto margins take the free space before justify-content gets a say. When items overflow
        // they become zero, and justify-content is still not applied.
        if (autoCount > 0) {
            autoSize = free > 0.f ? free / static_cast<float>(autoCount) : 0.f;
        } else {
            // Center and FlexEnd also use negative space, so overflowing items stick out at the
            // start; the spacing modes then fall back to the start. With 60 free and 3 items,
            // SpaceBetween puts 30 between them, SpaceAround 20 with 10 in front, SpaceEvenly 15
            // everywhere.
            switch (s.justifyContent()) {
                case Justify::Center: lead = free / 2.f; break;
                case Justify::FlexEnd: lead = free; break;
                case Justify::SpaceBetween:
                    if (n > 1 && free > 0.f) between = free / static_cast<float>(n - 1);
                    break;
                case Justify::SpaceAround:
                    if (free > 0.f) between = free / static_cast<float>(n), lead = between / 2.f;
                    break;
                case Justify::SpaceEvenly:
                    if (free > 0.f) between = free / static_cast<float>(n + 1), lead = between;
                    break;
                default: break;
            }
        }
        float pos = lead;
        for (size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            float mainPos = pos + it.marginMain[0] + (it.autoMain[0] ? autoSize : 0.f);
            pos = mainPos + it.target + it.marginMain[1] + (it.autoMain[1] ? autoSize : 0.f) + between;
            const float crossFree = line.cross - it.cross - it.marginCross[0] - it.marginCross[1];
            float crossPos = it.marginCross[0];
            // Auto cross margins override the alignment: two of them centre the item, a leading
            // one alone pushes it to the end, and a trailing one alone keeps it at the start.
            if (it.autoCross[0] && it.autoCross[1]) crossPos += crossFree / 2.f;
            else if (it.autoCross[0]) crossPos += crossFree;
            else if (!it.autoCross[1]) {
                if (it.align == Align::Center) crossPos += crossFree / 2.f;
                else if (it.align == Align::FlexEnd) crossPos += crossFree;
            }
            crossPos += crossOffset;
            // Positions are computed in forward order and mirrored afterwards, leaving pos
            // untouched. In a main size of 300, an item of 100 at position 0 lands at 200.
            if (reverse) mainPos = finalMain - mainPos - it.target;
            // Mirrors the line offset too, so the first line ends up on the far side of the cross
            // axis.
            if (wrapReverse) crossPos = finalCross - crossPos - it.cross;
            float x = bor.l + pad.l + (row ? mainPos : crossPos);
            float y = bor.t + pad.t + (row ? crossPos : mainPos);
            const float cw = row ? it.target : it.cross, ch = row ? it.cross : it.target;
            const ComputedStyle& cs = *it.s;
            // Insets on an in-flow item only shift it after placement; its siblings stay where
            // they are. Left wins over right, and top over bottom.
            if (float l = cs.left().Resolve(finalInnerW); Def(l)) x += l;
            else if (float r = cs.right().Resolve(finalInnerW); Def(r)) x -= r;
            if (float t = cs.top().Resolve(finalInnerH); Def(t)) y += t;
            else if (float b = cs.bottom().Resolve(finalInnerH); Def(b)) y -= b;
            SetRect(*it.e, {x, y, cw, ch});
            // The child now gets its fixed size, and its percentages resolve against the final
            // inner size, which may have been unknown during measuring.
            Node(*it.e, cw, MeasureMode::Exactly, ch, MeasureMode::Exactly, finalInnerW, finalInnerH, true);
        }
        crossOffset += line.cross;
    }

    if (anyAbsolute) {
        // Absolute children are positioned against the box inside the border, padding included,
        // unlike in-flow children, which stay inside the padding.
        const float boxW = std::max(0.f, w - bor.l - bor.r), boxH = std::max(0.f, h - bor.t - bor.b);
        for (auto& cp : e._children) {
            VisualElement& c = *cp;
            const ComputedStyle& cs = c._resolved;
            if (cs.display() == Display::None || cs.position() != Position::Absolute) continue;
            const float mL = Or0(cs.LengthOf(PropertyId::MarginLeft).Resolve(boxW));
            const float mT = Or0(cs.LengthOf(PropertyId::MarginTop).Resolve(boxW));
            const float mR = Or0(cs.LengthOf(PropertyId::MarginRight).Resolve(boxW));
            const float mB = Or0(cs.LengthOf(PropertyId::MarginBottom).Resolve(boxW));
            const float l = cs.left().Resolve(boxW), r = cs.right().Resolve(boxW);
            const float t = cs.top().Resolve(boxH), b = cs.bottom().Resolve(boxH);
            const Edges cpad = Padding(cs, boxW);
            const Edges cb = Border(cs);
            const float cpbW = cpad.l + cpad.r + cb.l + cb.r, cpbH = cpad.t + cpad.b + cb.t + cb.b;
            float cw = cs.width().Resolve(boxW), ch = cs.height().Resolve(boxH);
            // Opposite insets define a missing size: in a box of 400 with left 10, right 20 and no
            // margins, the width is 370. An explicit width takes precedence over this.
            if (!Def(cw) && Def(l) && Def(r)) cw = std::max(0.f, boxW - l - r - mL - mR);
            if (!Def(ch) && Def(t) && Def(b)) ch = std::max(0.f, boxH - t - b - mT - mB);
            const float cminW = cs.LengthOf(PropertyId::MinWidth).Resolve(boxW);
            const float cmaxW = cs.LengthOf(PropertyId::MaxWidth).Resolve(boxW);
            const float cminH = cs.LengthOf(PropertyId::MinHeight).Resolve(boxH);
            const float cmaxH = cs.LengthOf(PropertyId::MaxHeight).Resolve(boxH);
            if (Def(cw)) cw = ClampSize(cw, cminW, cmaxW, cpbW);
            if (Def(ch)) ch = ClampSize(ch, cminH, cmaxH, cpbH);
            if (!Def(cw) || !Def(ch)) {
                // A missing width may take at most the box width, while a missing height is left
                // open so that the content decides it.
                Vector2 sz = Node(c, Def(cw) ? cw : boxW, Def(cw) ? MeasureMode::Exactly : MeasureMode::AtMost,
                                  Def(ch) ? ch : kNaN, Def(ch) ? MeasureMode::Exactly : MeasureMode::Undefined, boxW,
                                  boxH, false);
                if (!Def(cw)) cw = sz.x;
                if (!Def(ch)) ch = sz.y;
            }
            // Without insets an absolute element sits where the parent's alignment puts it.
            auto staticPos = [&](bool horizontal, float size, float m0, float m1) {
                const float start = horizontal ? bor.l + pad.l : bor.t + pad.t;
                const float room = horizontal ? finalInnerW : finalInnerH;
                // Horizontal is the main axis in a row and vertical is in a column. On the main
                // axis justify-content applies, on the other the alignment; values other than
                // centre and end leave the element at the start.
                const bool mainAxis = horizontal == row;
                float where = start + m0;
                if (mainAxis) {
                    if (s.justifyContent() == Justify::Center) where = start + (room - size - m0 - m1) / 2.f + m0;
                    else if (s.justifyContent() == Justify::FlexEnd) where = start + room - size - m1;
                } else {
                    Align a = cs.alignSelf() == Align::Auto ? s.alignItems() : cs.alignSelf();
                    if (a == Align::Center) where = start + (room - size - m0 - m1) / 2.f + m0;
                    else if (a == Align::FlexEnd) where = start + room - size - m1;
                }
                return where;
            };
            // Insets count from the inner edge of the border. With w 400, border 1, right 20, no
            // margin and cw 100, x is 279. If both insets are given, left decides the position.
            float x = Def(l) ? bor.l + l + mL : Def(r) ? w - bor.r - r - mR - cw : staticPos(true, cw, mL, mR);
            float y = Def(t) ? bor.t + t + mT : Def(b) ? h - bor.b - b - mB - ch : staticPos(false, ch, mT, mB);
            SetRect(c, {x, y, cw, ch});
            Node(c, cw, MeasureMode::Exactly, ch, MeasureMode::Exactly, boxW, boxH, true);
        }
    }
    // Hidden children were skipped by both loops above, so their old rectangles are cleared here.
    for (auto& cp : e._children)
        if (cp->_resolved.display() == Display::None) ZeroOut(*cp);
    return size;
}

// The root is forced to the given size at the origin, whatever its own width or limits say.
// Entries are appended to changes and earlier ones are kept.
void LayoutEngine::Run(VisualElement& root, float width, float height, std::vector<Change>& changes) {
    // Only ever compared for equality with an element's last pass: a count for the process stays
    // unique across panels and runs alike.
    static uint64_t generation = 0;
    // The number is raised before use, so measurements cached by an earlier run no longer match.
    LayoutNode node{++generation, &changes};
    node.SetRect(root, {0.f, 0.f, width, height});
    if (root._resolved.display() == Display::None) {
        node.ZeroOut(root);
        return;
    }
    node.Node(root, width, MeasureMode::Exactly, height, MeasureMode::Exactly, width, height, true);
}

}  // namespace Engine::UI
