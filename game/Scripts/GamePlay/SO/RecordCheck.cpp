/*
 * Ends a check by throwing, so the first fault found stops the rest.
 */
#include "Scripts/GamePlay/SO/RecordCheck.h"

#include "serialization/SerializationError.h"

namespace Gameplay::SO {

void RecordCheck::Fail(const std::string& field, const std::string& problem) const {
    throw Engine::LoadError(_file, _subject, field, problem);
}

}  // namespace Gameplay::SO
