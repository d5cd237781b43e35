#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/Application.h"
#include "render/Canvas.h"

typedef struct _TTF_Font TTF_Font;

namespace Engine {

// One rendered line of text as coverage (0..255 per pixel); the outline bitmap, when asked for,
// is larger by outline pixels on each side.
struct TextBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
    int outline = 0;
    int outlineWidth = 0, outlineHeight = 0;
    std::vector<uint8_t> outlineCoverage;
    uint64_t lastUse = 0;
};

// Fonts (DejaVu Sans and Sans Bold by default) and a cache of rendered lines. The application's
// one (its service) serves its renderers, its canvases and the UI's text measuring, and ends with
// it; a canvas made on its own keeps a private one. Main thread only.
class TextCache : public Service {
public:
    TextCache();
    explicit TextCache(Application&) : TextCache() {}
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Points the regular or bold face at another TrueType file (empty: back to the default search:
    // the CLAWDROP_FONT / CLAWDROP_FONT_BOLD environment variables, the Debian path, then fc-match).
    void SetFontFile(bool bold, const std::string& path);
    // The file in use, or empty when none could be found.
    std::string FontFile(bool bold);
    bool HasFont(bool bold) { return Font(bold, 16, 0) != nullptr; }

    FontMetrics Metrics(bool bold, int pixelSize);
    int LineWidth(bool bold, int pixelSize, const std::string& utf8);
    // Null for empty text or without a font. The pointer stays valid until the next Line call.
    const TextBitmap* Line(bool bold, int pixelSize, int outline, const std::string& utf8);

    // While pinned (a canvas batch holds pointers to lines), nothing is evicted.
    void Pin() { ++_pins; }
    void Unpin() {
        if (_pins > 0) --_pins;
    }

    // Drops rendered lines (fonts stay open).
    void ClearLines();
    size_t CachedLineCount() const { return _lines.size(); }
    size_t CachedBytes() const { return _bytes; }
    void SetByteBudget(size_t bytes) { _budget = bytes; }

private:
    TTF_Font* Font(bool bold, int pixelSize, int outline);
    std::string Resolve(bool bold);
    void Evict();

    using FontKey = std::tuple<bool, int, int>;
    using LineKey = std::tuple<bool, int, int, std::string>;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Widths = std::unordered_map<std::string, int, TextHash, std::equal_to<>>;
    bool _ttfReady = false;
    std::string _explicitPath[2];
    std::string _resolvedPath[2];
    bool _resolved[2] = {false, false};
    bool _warned[2] = {false, false};
    // Fonts read from memory: glyph loads would otherwise seek and read the file each time.
    std::string _fontBytes[2];
    std::map<FontKey, TTF_Font*> _fonts;
    // UI layout measures the same labels every frame; shaping them again costs more than a look-up.
    std::map<std::pair<bool, int>, Widths> _widths;
    std::map<LineKey, TextBitmap> _lines;
    size_t _bytes = 0;
    size_t _budget = 24u << 20;
    uint64_t _useClock = 0;
    int _pins = 0;
};

}  // namespace Engine
