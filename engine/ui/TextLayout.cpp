/*
 * Measures text and breaks styled runs into lines of positioned pieces. Widths come from a
 * measurer, which uses real fonts when the cache has them and a per-character estimate otherwise.
 * LayoutText goes word by word, holds spaces back until the next word is known to stay on the
 * line, and merges neighbours of the same look.
 */
#include "ui/TextLayout.h"

#include <cmath>

#include "render/TextCache.h"

namespace Engine::UI {

namespace {

size_t CodePoints(std::string_view s) {
    size_t n = 0;
    // Skips UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

float ApproximateTextMeasurer::Width(std::string_view utf8, float size, bool bold) {
    return static_cast<float>(CodePoints(utf8)) * size * (bold ? 0.6f : 0.55f);
}

float ApproximateTextMeasurer::LineHeight(float size, bool) { return size * 1.2f; }

float FontTextMeasurer::Width(std::string_view utf8, float size, bool bold) {
    if (utf8.empty()) return 0.f;
    if (!_cache.HasFont(bold)) return _fallback.Width(utf8, size, bold);
    // The cache takes whole pixels, so size 12.4 is measured at 12 and scaled by 12.4 / 12. The
    // minimum of 1 avoids a division by zero for sizes that round to 0.
    const int px = std::max(1, static_cast<int>(std::lround(size)));
    return static_cast<float>(_cache.LineWidth(bold, px, std::string(utf8))) * size / static_cast<float>(px);
}

float FontTextMeasurer::LineHeight(float size, bool bold) {
    if (!_cache.HasFont(bold)) return _fallback.LineHeight(size, bold);
    const int px = std::max(1, static_cast<int>(std::lround(size)));
    return _cache.Metrics(bold, px).lineHeight * size / static_cast<float>(px);
}

TextBlock LayoutText(const std::vector<TextRun>& runs, float size, bool bold, float wrapWidth, TextMeasurer& m) {
    TextBlock block;
    block.lineHeight = m.LineHeight(size, bold);
    const bool wrap = !std::isnan(wrapWidth);
    TextLine line;
    float x = 0.f;
    float pendingSpace = 0.f;  // width of spaces not yet committed to the line
    std::string pendingText;
    const TextRun* pendingRun = nullptr;
    auto finishLine = [&] {
        block.width = std::max(block.width, line.width);
        block.lines.push_back(std::move(line));
        line = TextLine{};
        x = 0.f;
        // Spaces still pending at a break are dropped and add nothing to the line's width.
        pendingSpace = 0.f;
        pendingText.clear();
    };
    auto append = [&](const TextRun& run, const std::string& text, float width) {
        if (!line.pieces.empty()) {
            TextPiece& last = line.pieces.back();
            // Merging needs the same look and a piece that ends where this one starts.
            if (last.hasColor == run.hasColor && last.color == run.color && last.bold == run.bold &&
                std::fabs(last.x + last.width - x) < 1e-3f) {
                last.text += text;
                last.width += width;
                x += width;
                line.width = x;
                return;
            }
        }
        line.pieces.push_back(TextPiece{text, run.hasColor, run.color, run.bold, x, width});
        x += width;
        line.width = x;
    };
    for (const TextRun& run : runs) {
        const bool runBold = bold || run.bold;
        size_t i = 0;
        const std::string& t = run.text;
        while (i < t.size()) {
            if (t[i] == '\n') {
                finishLine();
                ++i;
                continue;
            }
            if (t[i] == ' ') {
                size_t j = i;
                while (j < t.size() && t[j] == ' ') ++j;
                std::string spaces = t.substr(i, j - i);
                // Spaces at the start of a line are skipped.
                if (!line.pieces.empty()) {
                    // Spaces that span several runs take the look of the run where they began.
                    if (pendingText.empty()) pendingRun = &run;
                    pendingText += spaces;
                    pendingSpace += m.Width(spaces, size, runBold);
                }
                i = j;
                continue;
            }
            size_t j = i;
            while (j < t.size() && t[j] != ' ' && t[j] != '\n') ++j;
            std::string word = t.substr(i, j - i);
            const float w = m.Width(word, size, runBold);
            // By the estimate at size 10, "aa bb" needs 11 + 5.5 + 11 = 27.5, so at width 20 "bb"
            // moves down. The test for pieces keeps an overlong word from leaving an empty line
            // before it.
            if (wrap && !line.pieces.empty() && x + pendingSpace + w > wrapWidth + 1e-3f) finishLine();
            if (!pendingText.empty()) {
                append(*pendingRun, pendingText, pendingSpace);
                pendingText.clear();
                pendingSpace = 0.f;
            }
            append(run, word, w);
            i = j;
        }
    }
    // Closes the last line, which also gives empty text one line of height.
    finishLine();
    block.height = block.lineHeight * static_cast<float>(block.lines.size());
    return block;
}

}  // namespace Engine::UI
