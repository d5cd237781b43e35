#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "ui/RichText.h"

namespace Engine {
class TextCache;
}

namespace Engine::UI {

// Measures single lines of text; the UI lays text out with it, and the renderer draws what the
// layout produced, so headless runs place text exactly where a window would.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual float Width(std::string_view utf8, float size, bool bold) = 0;
    virtual float LineHeight(float size, bool bold) = 0;
};

// A fixed-advance estimate: 0.55 em per character (0.6 bold), 1.2 em lines.
class ApproximateTextMeasurer : public TextMeasurer {
public:
    float Width(std::string_view utf8, float size, bool bold) override;
    float LineHeight(float size, bool bold) override;
};

// The engine's fonts from a text cache, or the estimate while the cache has no font. The UI
// service measures with one over the application's cache unless told otherwise.
class FontTextMeasurer : public TextMeasurer {
public:
    explicit FontTextMeasurer(TextCache& cache) : _cache(cache) {}
    float Width(std::string_view utf8, float size, bool bold) override;
    float LineHeight(float size, bool bold) override;

private:
    TextCache& _cache;
    ApproximateTextMeasurer _fallback;
};

struct TextPiece {
    std::string text;
    bool hasColor = false;
    Engine::Color color{};
    bool bold = false;
    float x = 0.f;  // from the line's left edge
    float width = 0.f;
};
struct TextLine {
    std::vector<TextPiece> pieces;
    float width = 0.f;
};
struct TextBlock {
    std::vector<TextLine> lines;
    float width = 0.f;
    float height = 0.f;
    float lineHeight = 0.f;
};

// Lays runs out in lines: breaks at '\n', and at spaces when wrapWidth is a number (NaN: no
// wrapping). A word wider than the wrap width keeps a line of its own.
TextBlock LayoutText(const std::vector<TextRun>& runs, float size, bool bold, float wrapWidth, TextMeasurer& measurer);

}  // namespace Engine::UI
