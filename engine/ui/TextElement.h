#pragma once
#include <string>
#include <vector>

#include "ui/RichText.h"
#include "ui/TextLayout.h"
#include "ui/VisualElement.h"

namespace Engine::UI {

// An element that shows text, sized to it unless its style fixes the size. Rich-text tags
// (<color=#RRGGBB>, <b>) are honoured unless turned off.
class TextElement : public VisualElement {
public:
    explicit TextElement(std::string text = {});

    const std::string& Text() const { return _text; }
    // Sends ChangeEvent<std::string> (old, new) when the text changes while in a panel.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    bool RichText() const { return _richText; }
    void SetRichText(bool enabled);
    const std::vector<TextRun>& Runs() const { return _runs; }
    std::string PlainText() const;

    // The text broken into lines for a content width (NaN: no wrapping), in the resolved font.
    const TextBlock& LayoutLines(float wrapWidth);
    // The lines as drawn in the current content box.
    const TextBlock& LaidOut();

    bool DrawsText() const override { return true; }

protected:
    bool HasMeasure() const override { return true; }
    Vector2 MeasureContent(float width, MeasureMode widthMode, float height, MeasureMode heightMode) override;

private:
    void TextChanged();

    std::string _text;
    bool _richText = true;
    std::vector<TextRun> _runs;
    struct Cached {
        float size, wrap;
        bool bold;
        TextBlock block;
    };
    std::vector<Cached> _cache;
};

}  // namespace Engine::UI
