#pragma once
#include <string>

#include "serialization/Record.h"

namespace Gameplay::SO {

// One enemy kind's clips, by their names in the clip library.
class EnemyAnimHolder : public Engine::Record {
public:
    std::string idle;
    std::string walk;
    std::string attack;
    std::string death;

    template <class V>
    void VisitFields(V& v) {
        v("idle", idle);
        v("walk", walk);
        v("attack", attack);
        v("death", death);
    }
};

}  // namespace Gameplay::SO
