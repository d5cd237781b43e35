#pragma once
#include <functional>
#include <memory>

namespace Engine::UI {

class VisualElement;

// A callback scheduled on an element: once after a delay, or repeatedly every interval. It runs on
// the unscaled UI clock while the element is in a panel, and ends when removed or when the element
// leaves its panel.
class ScheduledItem {
public:
    void Remove() { _removed = true; }
    void Pause() { _paused = true; }
    void Resume() { _paused = false; }
    bool IsActive() const { return !_removed; }
    bool IsPaused() const { return _paused; }
    // Stops a repeating item once the predicate answers true (checked before each run).
    ScheduledItem& Until(std::function<bool()> predicate) {
        _until = std::move(predicate);
        return *this;
    }

private:
    friend class Panel;
    friend class VisualElement;
    std::function<void()> _callback;
    std::function<bool()> _until;
    double _delayMs = 0.0;
    double _intervalMs = -1.0;  // < 0: once
    double _nextMs = 0.0;       // on the panel clock; set when the item starts counting
    bool _started = false;
    bool _removed = false;
    bool _paused = false;
};

using ScheduleHandle = std::shared_ptr<ScheduledItem>;

}  // namespace Engine::UI
