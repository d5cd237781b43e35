/*
 * Opens the regular and bold faces through SDL_ttf and turns lines of text into coverage bytes
 * kept for reuse. Metrics, LineWidth and Line get their handle from Font, which keeps one per
 * face, pixel size and outline; it takes the path from Resolve and opens a face's sizes from one
 * in-memory copy of the file. Line charges its bitmaps against a byte budget, and Evict thins them
 * out when no pin is held. SetFontFile drops what came from the old face, so the next call
 * resolves the path again.
 */
#include "render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/Log.h"
#include "serialization/TextFile.h"

namespace Engine {

namespace {
// This table and the two below share one index, 0 for regular and 1 for bold, as do the per-face
// member arrays.
const char* kDebianPath[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
const char* kFamily[2] = {"DejaVu Sans", "DejaVu Sans:bold"};
const char* kEnv[2] = {"CLAWDROP_FONT", "CLAWDROP_FONT_BOLD"};

// The error_code overload makes a missing path count as false instead of throwing. The file is not
// opened here, so a permission problem shows only in Font.
bool Readable(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The pattern goes into a shell command between single quotes, so it must not contain one. The
// format prints no newline, which lets the output serve as a path unchanged; a failed start gives
// an empty string.
std::string AskFontconfig(const char* pattern) {
    std::string cmd = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return {};
    char buffer[1024];
    std::string out;
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Reads the alpha of a blended (ARGB8888) surface.
void CopyCoverage(SDL_Surface* s, std::vector<uint8_t>& out) {
    out.resize(static_cast<size_t>(s->w) * s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows lie pitch bytes apart, which can be more than 4 * w, while the output is packed
        // with no gap between rows.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        // Alpha is the top byte: 0x80FFFFFF >> 24 gives 0x80, a coverage of 128.
        for (int x = 0; x < s->w; ++x) out[static_cast<size_t>(y) * s->w + x] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(s);
}
}  // namespace

TextCache::TextCache() {
    if (TTF_Init() == 0)
        _ttfReady = true;
    else
        Log::Error(std::string("Text: the font library did not start: ") + TTF_GetError());
}

// Fonts have to close before TTF_Quit, which is called only to match a TTF_Init that succeeded.
TextCache::~TextCache() {
    for (auto& [key, font] : _fonts) TTF_CloseFont(font);
    _fonts.clear();
    if (_ttfReady) TTF_Quit();
}

// Resets one face and leaves the other alone. Pins hold back only Evict, so a pointer Line gave
// out for this face ends here even while pinned.
void TextCache::SetFontFile(bool bold, const std::string& path) {
    int i = bold ? 1 : 0;
    _explicitPath[i] = path;
    _resolved[i] = false;
    _warned[i] = false;
    for (auto it = _fonts.begin(); it != _fonts.end();) {
        if (std::get<0>(it->first) == bold) {
            TTF_CloseFont(it->second);
            it = _fonts.erase(it);
        } else {
            ++it;
        }
    }
    // An empty string is Font's sign to read the file again; otherwise the new path would be
    // opened with the old bytes.
    _fontBytes[i].clear();
    std::erase_if(_widths, [&](const auto& entry) { return entry.first.first == bold; });
    for (auto it = _lines.begin(); it != _lines.end();) {
        if (std::get<0>(it->first) == bold) {
            _bytes -= it->second.coverage.size() + it->second.outlineCoverage.size();
            it = _lines.erase(it);
        } else {
            ++it;
        }
    }
}

// The first source that is set wins, even if its file turns out to be missing: a bad explicit path
// does not fall through to the environment or the system font. The outcome, including an empty
// one, is kept until SetFontFile.
std::string TextCache::Resolve(bool bold) {
    int i = bold ? 1 : 0;
    if (_resolved[i]) return _resolvedPath[i];
    _resolved[i] = true;
    std::string found;
    if (!_explicitPath[i].empty()) {
        found = _explicitPath[i];
    } else if (const char* env = std::getenv(kEnv[i]); env && *env) {
        found = env;
    } else if (Readable(kDebianPath[i])) {
        found = kDebianPath[i];
    } else {
        found = AskFontconfig(kFamily[i]);
    }
    if (!Readable(found)) {
        if (!_warned[i]) Log::Error(std::string("Text: no ") + (bold ? "bold" : "regular") + " font file found" +
                                    (found.empty() ? "" : " at " + found) + "; text will not show");
        _warned[i] = true;
        found.clear();
    }
    _resolvedPath[i] = found;
    return found;
}

std::string TextCache::FontFile(bool bold) { return Resolve(bold); }

// A failed open is stored as null too, so a missing font is not tried again on each draw. Clamping
// comes before the key is built: sizes 1024 and 2000 share one entry.
TTF_Font* TextCache::Font(bool bold, int pixelSize, int outline) {
    if (!_ttfReady) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1024);
    FontKey key{bold, pixelSize, outline};
    auto it = _fonts.find(key);
    if (it != _fonts.end()) return it->second;
    std::string path = Resolve(bold);
    TTF_Font* font = nullptr;
    std::string& bytes = _fontBytes[bold ? 1 : 0];
    if (!path.empty() && bytes.empty()) {
        if (auto text = ReadTextFile(path)) bytes = std::move(*text);
    }
    if (!path.empty()) {
        // The bytes outlive every font opened from them: they are dropped only after those close.
        SDL_RWops* source = bytes.empty() ? SDL_RWFromFile(path.c_str(), "rb")
                                          : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The 1 hands the source to SDL_ttf, which closes it with the font or when opening fails.
        font = source ? TTF_OpenFontRW(source, 1, pixelSize) : nullptr;
        if (!font) {
            if (!_warned[bold ? 1 : 0]) Log::Error("Text: cannot open " + path + ": " + TTF_GetError());
            _warned[bold ? 1 : 0] = true;
        } else {
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
            // The outline is a setting of the handle, hence its place in the key: filled and
            // outlined text use separate handles.
            if (outline > 0) TTF_SetFontOutline(font, outline);
        }
    }
    _fonts.emplace(key, font);
    return font;
}

FontMetrics TextCache::Metrics(bool bold, int pixelSize) {
    FontMetrics m;
    TTF_Font* font = Font(bold, pixelSize, 0);
    if (!font) {
        // Without a font, layout still gets plausible proportions: size 100 yields 93, 24 and 117.
        m.ascent = pixelSize * 0.93f;
        m.descent = pixelSize * 0.24f;
        m.lineHeight = pixelSize * 1.17f;
        return m;
    }
    m.ascent = static_cast<float>(TTF_FontAscent(font));
    // SDL_ttf reports the descent as negative below the baseline; FontMetrics takes it as a
    // positive distance.
    m.descent = static_cast<float>(-TTF_FontDescent(font));
    m.lineHeight = static_cast<float>(TTF_FontLineSkip(font));
    return m;
}

int TextCache::LineWidth(bool bold, int pixelSize, const std::string& utf8) {
    if (utf8.empty()) return 0;
    TTF_Font* font = Font(bold, pixelSize, 0);
    if (!font) return 0;
    // Clamped as in Font, so the widths are filed under the size really measured.
    Widths& widths = _widths[{bold, std::clamp(pixelSize, 1, 1024)}];
    if (auto it = widths.find(std::string_view(utf8)); it != widths.end()) return it->second;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    // Changing labels (counters, timers) would grow it without end.
    if (widths.size() >= 4096) widths.clear();
    widths.emplace(utf8, w);
    return w;
}

const TextBitmap* TextCache::Line(bool bold, int pixelSize, int outline, const std::string& utf8) {
    if (utf8.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1024);
    outline = std::clamp(outline, 0, 64);
    LineKey key{bold, pixelSize, outline, utf8};
    auto it = _lines.find(key);
    if (it != _lines.end()) {
        it->second.lastUse = ++_useClock;
        return &it->second;
    }
    TTF_Font* font = Font(bold, pixelSize, 0);
    if (!font) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
    if (!s) return nullptr;
    TextBitmap bitmap;
    bitmap.width = s->w;
    bitmap.height = s->h;
    CopyCoverage(s, bitmap.coverage);
    SDL_FreeSurface(s);
    if (outline > 0) {
        // If the outline cannot be made, the line is still cached with its fill alone and outline
        // left at 0.
        if (TTF_Font* of = Font(bold, pixelSize, outline)) {
            if (SDL_Surface* os = TTF_RenderUTF8_Blended(of, utf8.c_str(), white)) {
                bitmap.outline = outline;
                bitmap.outlineWidth = os->w;
                bitmap.outlineHeight = os->h;
                CopyCoverage(os, bitmap.outlineCoverage);
                SDL_FreeSurface(os);
            }
        }
    }
    bitmap.lastUse = ++_useClock;
    _bytes += bitmap.coverage.size() + bitmap.outlineCoverage.size();
    // Runs before the new line is inserted, so the line about to be returned cannot be dropped.
    // The budget is a soft limit: pinned lines or one large bitmap can exceed it.
    if (_bytes > _budget && _pins == 0) Evict();
    auto [pos, inserted] = _lines.emplace(std::move(key), std::move(bitmap));
    (void)inserted;
    return &pos->second;
}

void TextCache::Evict() {
    // Keep the most recently used half; cheaper than tracking an exact order on every hit.
    std::vector<uint64_t> uses;
    uses.reserve(_lines.size());
    for (auto& [k, v] : _lines) uses.push_back(v.lastUse);
    if (uses.empty()) return;
    std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
    // Clock values are unique, so this splits the lines cleanly: uses 3, 9, 5, 7 give a cut of 7,
    // dropping 3 and 5. A single line is its own cut and stays.
    uint64_t cut = uses[uses.size() / 2];
    for (auto it = _lines.begin(); it != _lines.end();) {
        if (it->second.lastUse < cut) {
            _bytes -= it->second.coverage.size() + it->second.outlineCoverage.size();
            it = _lines.erase(it);
        } else {
            ++it;
        }
    }
}

void TextCache::ClearLines() {
    _lines.clear();
    _bytes = 0;
}

}  // namespace Engine
