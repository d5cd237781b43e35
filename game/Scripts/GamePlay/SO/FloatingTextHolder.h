/*
 * A record of template references for floating numbers, with no logic of its own.
 */
#pragma once
#include "serialization/Record.h"
#include "serialization/TemplateRef.h"

namespace Gameplay::SO {

// The floating number templates.
class FloatingTextHolder : public Engine::Record {
public:
    Engine::TemplateRef defaultDamageTxt;
    Engine::TemplateRef skillDamageTxt;  // read by nothing
    Engine::TemplateRef defenceDamageTxt;

    // A template added to this record must be listed here too, or the visitor does not see it.
    template <class V>
    void VisitFields(V& v) {
        v("defaultDamageTxt", defaultDamageTxt);
        v("skillDamageTxt", skillDamageTxt);
        v("defenceDamageTxt", defenceDamageTxt);
    }
};

}  // namespace Gameplay::SO
