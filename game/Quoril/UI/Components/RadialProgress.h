#pragma once
#include "core/Math.h"
#include "ui/Label.h"
#include "ui/VisualElement.h"

// A ring showing a percentage, with an optional percentage label. Its colours come from markup
// ("track-color", "progress-color") and from the style sheets ("--track-color",
// "--progress-color"); a colour the sheets leave out keeps the one it had.
class RadialProgress : public Engine::UI::VisualElement {
public:
    struct ClassNames {
        static constexpr const char* RadialProgress = "radial-progress";
        static constexpr const char* Label = "radial-progress__label";
    };
    static constexpr const char* TrackColorProperty = "--track-color";
    static constexpr const char* ProgressColorProperty = "--progress-color";

    RadialProgress();

    bool IsLabel() const { return _isLabel; }
    void SetIsLabel(bool value);
    Engine::Color TrackColor() const { return _trackColor; }
    void SetTrackColor(Engine::Color value);
    Engine::Color ProgressColor() const { return _progressColor; }
    void SetProgressColor(Engine::Color value);
    // Stored as given; the label and the ring show it within 0..100.
    float Progress() const { return _progress; }
    void SetProgress(float value);

    Engine::UI::Label* LabelElement() const { return _label; }

protected:
    void GenerateVisualContent(Engine::UI::Painter2D& painter) override;

private:
    void OnCustomStyleResolved();

    bool _isLabel = false;
    Engine::Color _trackColor = Engine::Color(0.f, 0.f, 0.f, 1.f);
    Engine::Color _progressColor = Engine::Color(1.f, 0.f, 0.f, 1.f);
    float _progress = 0.f;
    Engine::UI::Label* _label = nullptr;
};
