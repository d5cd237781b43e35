/*
 * Keeps an element's text, the styled runs made from it and a small cache of laid-out lines. A
 * change of text or of the rich-text switch ends in TextChanged, which rebuilds the runs and
 * empties the cache. MeasureContent and LaidOut both go through LayoutLines, so sizing and the
 * final lines follow the same breaking rules.
 */
#include "ui/TextElement.h"

#include <cmath>

#include "ui/UIService.h"

namespace Engine::UI {

TextElement::TextElement(std::string text) : _text(std::move(text)) {
    SetTypeName("TextElement");
    TextChanged();
}

void TextElement::SetText(const std::string& text) {
    if (text == _text) return;
    // Copied before the text is replaced, because the event carries both.
    std::string old = _text;
    SetTextWithoutNotify(text);
    if (GetPanel()) {
        ChangeEvent<std::string> ev(std::move(old), _text);
        SendEvent(ev);
    }
}

void TextElement::SetTextWithoutNotify(const std::string& text) {
    if (text == _text) return;
    _text = text;
    TextChanged();
}

void TextElement::SetRichText(bool enabled) {
    if (enabled == _richText) return;
    _richText = enabled;
    TextChanged();
}

void TextElement::TextChanged() {
    _runs = _richText ? ParseRichText(_text) : std::vector<TextRun>{TextRun{_text}};
    // Old blocks could still match on size, weight and width, so they must go with the old runs.
    _cache.clear();
    MarkLayoutDirty();
    MarkDirtyRepaint();
}

std::string TextElement::PlainText() const {
    std::string out;
    for (auto& r : _runs) out += r.text;
    return out;
}

const TextBlock& TextElement::LayoutLines(float wrapWidth) {
    const ComputedStyle& s = ResolvedStyle();
    const float size = s.fontSize();
    const bool bold = s.bold();
    if (s.whiteSpace() == WhiteSpace::NoWrap) wrapWidth = std::nanf("");
    // NaN never equals itself, hence the extra test for two unwrapped requests.
    for (auto& c : _cache)
        if (c.size == size && c.bold == bold && (c.wrap == wrapWidth || (std::isnan(c.wrap) && std::isnan(wrapWidth))))
            return c.block;
    // Drops the oldest of four. A miss moves or destroys stored blocks, so do not keep an earlier
    // returned reference across calls.
    if (_cache.size() >= 4) _cache.erase(_cache.begin());
    // Without an application there are no fonts of one either.
    ApproximateTextMeasurer estimate;
    UIService* service = OwningService();
    TextMeasurer& measurer = service ? service->Measurer() : estimate;
    _cache.push_back({size, wrapWidth, bold, LayoutText(_runs, size, bold, wrapWidth, measurer)});
    return _cache.back().block;
}

const TextBlock& TextElement::LaidOut() { return LayoutLines(ContentRect().w); }

Vector2 TextElement::MeasureContent(float width, MeasureMode widthMode, float, MeasureMode) {
    const TextBlock& block = LayoutLines(widthMode == MeasureMode::Undefined ? std::nanf("") : width);
    float w = block.width;
    if (widthMode == MeasureMode::Exactly) w = width;
    else if (widthMode == MeasureMode::AtMost) w = std::min(w, width);
    // Rounding up, say 27.5 to 28, keeps the box from being narrower than its text and wrapping a
    // word that fitted.
    return {std::ceil(w), block.height};
}

}  // namespace Engine::UI
