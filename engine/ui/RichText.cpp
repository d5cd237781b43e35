/*
 * Splits marked-up text into runs of one colour and weight, in a single scan with a colour stack
 * and a bold depth. Nested colours return to the outer one when closed, and tags left open last to
 * the end of the text.
 */
#include "ui/RichText.h"

#include "ui/StyleParser.h"

namespace Engine::UI {

std::vector<TextRun> ParseRichText(const std::string& text) {
    std::vector<TextRun> runs;
    std::vector<Engine::Color> colors;
    int bold = 0;
    std::string current;
    // Must run before the colour or bold state changes, because it stamps the pending text with
    // the current state.
    auto flush = [&] {
        if (current.empty()) return;
        TextRun run{current, !colors.empty(), colors.empty() ? Engine::Color{} : colors.back(), bold > 0};
        // Joins equal neighbours, so "a<b></b>b" yields one run.
        if (!runs.empty() && runs.back().hasColor == run.hasColor && runs.back().color == run.color &&
            runs.back().bold == run.bold)
            runs.back().text += current;
        else
            runs.push_back(std::move(run));
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                bool handled = true;
                Engine::Color c;
                if (tag.rfind("color=", 0) == 0) {
                    std::string value = tag.substr(6);
                    // Strips one pair of matching quotes, single or double.
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                        value = value.substr(1, value.size() - 2);
                    if (ParseColor(value, c)) {
                        flush();
                        colors.push_back(c);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/color" && !colors.empty()) {
                    flush();
                    colors.pop_back();
                } else if (tag == "b") {
                    flush();
                    ++bold;
                } else if (tag == "/b" && bold > 0) {
                    flush();
                    --bold;
                } else {
                    handled = false;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unknown or unmatched tag stays as text. Only its "<" is consumed, so in "<x<b>" the
        // bold tag is still found.
        current += text[i++];
    }
    flush();
    return runs;
}

// Removes just the tags the parser accepts; the rest remain in the result.
std::string StripRichText(const std::string& text) {
    std::string out;
    for (auto& run : ParseRichText(text)) out += run.text;
    return out;
}

}  // namespace Engine::UI
