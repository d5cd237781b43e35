#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Engine {

// Keys keep the order they were written in: save files and authored content read in that order.
using Json = nlohmann::ordered_json;

// The double whose shortest text is the float's shortest round-trip text, so 12.9f is written
// as 12.9 rather than as the float's exact binary value 12.899999618530273.
double FloatForJson(float value);

// "number", "string", "object", ... for error messages.
std::string JsonTypeName(const Json& value);

// Parses text; throws SerializationError ("not valid JSON: ...") on a syntax error.
Json ParseJson(std::string_view text);

// One line, no spaces.
std::string CompactJson(const Json& value);

}  // namespace Engine
