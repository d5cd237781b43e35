#pragma once
#include <optional>

#include "core/Component.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Gameplay::Behaviours {

// A pooled one-off effect (a death smoke, a hit spark): its particles play on enable, and the
// object goes back to the pool by itself once `lifetime` seconds of game time have passed.
class SelfDeactivatingEffect : public Engine::Component {
public:
    float lifetime = 1.f;

    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void VisitFields(V& v) {
        v("lifetime", lifetime);
    }

private:
    Engine::Task<> DeactivateLater(Engine::CancellationToken token);
    std::optional<Engine::CancellationTokenSource> _source;
};

}  // namespace Gameplay::Behaviours
