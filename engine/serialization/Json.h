#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "serialization/JsonFwd.h"

namespace Engine {

// The double whose shortest text is the float's shortest round-trip text, so 12.9f is written
// as 12.9 rather than as the float's exact binary value 12.899999618530273.
double FloatForJson(float value);

// "number", "string", "object", ... for error messages.
std::string JsonTypeName(const Json& value);

// Parses text; throws SerializationError ("not valid JSON: ...") on every failure: a syntax
// error, a number out of range (1e999), anything else the parser rejects.
Json ParseJson(std::string_view text);
// The same for the contents of a file: throws LoadError naming file.
Json ParseJsonFile(std::string_view text, const std::string& file);

// One line, no spaces.
std::string CompactJson(const Json& value);

}  // namespace Engine
