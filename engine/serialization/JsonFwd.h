#pragma once
#include <nlohmann/json_fwd.hpp>

namespace Engine {

// Keys keep the order they were written in: save files and authored content read in that order.
using Json = nlohmann::ordered_json;

}  // namespace Engine
