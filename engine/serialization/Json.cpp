/*
 * Converts between JSON text and values and turns the library's parse exceptions into the engine's
 * own errors. File parsing goes through the plain text parser and adds the file name to its error.
 * The other functions prepare floats for output, name a value's type for messages and print a
 * value.
 */
#include "serialization/Json.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "serialization/SerializationError.h"

namespace Engine {

double FloatForJson(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (written.ec != std::errc()) return static_cast<double>(value);
    double widened = 0.0;
    // Reading the short text back as a double gives the double nearest that decimal: 0.1f becomes
    // 0.1, not 0.10000000149011612.
    auto parsed = std::from_chars(buffer, written.ptr, widened);
    if (parsed.ec != std::errc()) return static_cast<double>(value);
    return widened;
}

std::string JsonTypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::binary: return "binary data";
        case Json::value_t::discarded: break;
    }
    return "nothing";
}

Json ParseJson(std::string_view text) {
    // parse_error derives from Json::exception, so its handler must stay first or syntax errors
    // would get the other message.
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw SerializationError("", std::string("not valid JSON: ") + e.what());
    } catch (const Json::exception& e) {
        // A number too large for a double (1e999) is not a syntax error to the library, but the
        // document is just as unreadable.
        throw SerializationError("", std::string("not readable JSON: ") + e.what());
    }
}

Json ParseJsonFile(std::string_view text, const std::string& file) {
    try {
        return ParseJson(text);
    } catch (const SerializationError& e) {
        throw LoadError(file, "", "", e.Problem());
    }
}

// With the replace handler, invalid UTF-8 in a string is written as U+FFFD; the default handler
// would throw.
std::string CompactJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace Engine
