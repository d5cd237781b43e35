/*
 * Converts single field values to and from Json and supplies the helpers for doing so. The
 * SerializationDetail functions wrap the Json library's calls, check kinds and ranges, and resolve
 * type names and record ids; the FieldIO specialisations below build on them for booleans,
 * strings, colours, curves and template references. Problems are reported through ReadState, and
 * the direct value assignments happen only while it is applying, so the same Read can check a
 * document without changing the target.
 */
#include "serialization/FieldIO.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "serialization/Json.h"

namespace Engine {

namespace SerializationDetail {

void SetNull(Json& out) { out = nullptr; }
void SetBool(Json& out, bool value) { out = value; }
void SetSigned(Json& out, int64_t value) { out = value; }
void SetUnsigned(Json& out, uint64_t value) { out = value; }
void SetFloat(Json& out, float value) { out = FloatForJson(value); }
void SetDouble(Json& out, double value) { out = value; }
void SetString(Json& out, const std::string& value) { out = value; }
void SetEmptyObject(Json& out) { out = Json::object(); }
void SetEmptyList(Json& out) { out = Json::array(); }
// A null value becomes an object on the first key. Members sit in a vector, so adding another key
// can move them: fill the returned member before adding the next.
Json& AddMember(Json& object, const char* key) { return object[key]; }
// The reference holds only until the next element is added, since the list may then reallocate.
Json& AddElement(Json& list) {
    list.push_back(nullptr);
    return list.back();
}

bool IsNull(const Json& json) { return json.is_null(); }
bool IsObject(const Json& json) { return json.is_object(); }

// Callers carry on without a return after this, so they count on Fail not coming back. ReadSigned
// and ReadUnsigned likewise end on a Fail with no value to return.
void FailExpected(const Json& json, const char* what, ReadState& state) {
    state.Fail(std::string("expected ") + what + ", got " + JsonTypeName(json));
}

void RequireObject(const Json& json, ReadState& state) {
    if (!json.is_object()) FailExpected(json, "an object", state);
}

const Json* FindMember(const Json& object, const char* key, std::string_view& documentKey) {
    if (!object.is_object()) return nullptr;
    // A plain walk over the members in document order: the library's look-up by a C string
    // builds a std::string for each field a type declares, most of which the document lacks.
    const std::string_view wanted(key);
    for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) {
        if (name.size() == wanted.size() && std::memcmp(name.data(), wanted.data(), wanted.size()) == 0) {
            // The view points into the document's own key, not at the caller's string, so it lives
            // as long as the document does.
            documentKey = name;
            return &value;
        }
    }
    return nullptr;
}

size_t ListSize(const Json& json, ReadState& state) {
    if (!json.is_array()) FailExpected(json, "a list", state);
    return json.size();
}

const Json& ElementAt(const Json& list, size_t index) { return list[index]; }

size_t MemberCount(const Json& json, ReadState& state) {
    RequireObject(json, state);
    return json.size();
}

// There is no bounds check: index must be below what MemberCount returned for the same object. The
// key is a view into that object.
const Json& MemberAt(const Json& object, size_t index, std::string_view& key) {
    // The ordered object is a vector of its members, so the index reaches one directly.
    const auto& member = *(object.get_ref<const Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(index));
    key = member.first;
    return member.second;
}

int64_t ReadSigned(const Json& json, ReadState& state, int64_t min, int64_t max, int digits) {
    // Tested first because is_number_integer also holds for unsigned values, and reading one above
    // the int64 range as signed would wrap it. No lower check is needed here.
    if (json.is_number_unsigned()) {
        auto value = json.get<uint64_t>();
        if (value > static_cast<uint64_t>(max)) state.Fail("the number " + json.dump() + " is out of range");
        return static_cast<int64_t>(value);
    }
    if (json.is_number_integer()) {
        auto value = json.get<int64_t>();
        if (value < min || value > max) state.Fail("the number " + json.dump() + " is out of range");
        return value;
    }
    if (json.is_number_float()) {
        double value = json.get<double>();
        // The bound is a power of two because a double holds that exactly, whereas the largest
        // int64 would round up to 2^63. With digits 31 the range is -2147483648 up to, but not
        // including, 2147483648. It must be checked before the cast, which is undefined outside
        // the range.
        const double high = std::ldexp(1.0, digits);
        if (std::trunc(value) != value) state.Fail("expected a whole number, got " + json.dump());
        if (!(value >= -high && value < high)) state.Fail("the number " + json.dump() + " is out of range");
        return static_cast<int64_t>(value);
    }
    state.Fail("expected a whole number, got " + JsonTypeName(json));
}

// The unsigned counterpart of ReadSigned, with zero as the lower bound in place of min.
uint64_t ReadUnsigned(const Json& json, ReadState& state, uint64_t max, int digits) {
    if (json.is_number_unsigned()) {
        auto value = json.get<uint64_t>();
        if (value > max) state.Fail("the number " + json.dump() + " is out of range");
        return value;
    }
    if (json.is_number_integer()) {
        auto value = json.get<int64_t>();
        // The sign is tested before the cast; otherwise -1 would turn into the largest uint64.
        if (value < 0 || static_cast<uint64_t>(value) > max)
            state.Fail("the number " + json.dump() + " is out of range");
        return static_cast<uint64_t>(value);
    }
    if (json.is_number_float()) {
        double value = json.get<double>();
        const double high = std::ldexp(1.0, digits);
        if (std::trunc(value) != value) state.Fail("expected a whole number, got " + json.dump());
        if (!(value >= 0.0 && value < high)) state.Fail("the number " + json.dump() + " is out of range");
        return static_cast<uint64_t>(value);
    }
    state.Fail("expected a whole number, got " + JsonTypeName(json));
}

// Whole numbers are accepted as well. max lets a caller refuse what a narrower type cannot hold:
// with the largest float, about 3.4e38, the value 1e39 fails instead of becoming infinity.
double ReadFloating(const Json& json, ReadState& state, double max) {
    if (!json.is_number()) FailExpected(json, "a number", state);
    const double number = json.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > max) state.Fail("the number " + json.dump() + " is out of range");
    return number;
}

// Picks the concrete type for a polymorphic value. A "type" member decides when present; without
// one the type of the current object is kept, or the declared type is used if there is none.
const RecordRegistry::Kind* PointerKind(const Json& json, const std::type_info* current,
                                        const std::type_info& declared, ReadState& state) {
    auto typeIt = json.find("type");
    if (typeIt != json.end()) {
        // Puts "type" on the state's path while the name is checked, so the failures below are
        // reported against that member.
        ReadState::Scope scope(state, std::string_view("type"));
        if (!typeIt->is_string()) FailExpected(*typeIt, "a type name", state);
        const std::string& name = typeIt->get_ref<const std::string&>();
        const RecordRegistry::Kind* kind = RecordRegistry::Find(name);
        if (!kind) state.Fail("unknown type '" + name + "'");
        return kind;
    }
    // Unlike the named look-up above, this result is returned without a null check, which leaves
    // that to the caller.
    return RecordRegistry::Find(std::type_index(current ? *current : declared));
}

// The type name goes in first and members keep their order, so it leads the written object. The
// fields are written to a separate value and then moved across; a kind that writes none leaves it
// null, and the loop adds nothing.
void WriteKind(Json& out, const RecordRegistry::Kind& kind, const Serializable& source) {
    out = Json::object();
    out["type"] = kind.name;
    Json fields;
    kind.write(source, fields);
    for (auto& [key, value] : fields.items()) out[key] = std::move(value);
}

// Null and the empty string both mean no record and give a null pointer. Otherwise the pointer
// refers to the string inside json, so it must not outlive it.
const std::string* RecordIdOf(const Json& json, ReadState& state) {
    if (json.is_null() || (json.is_string() && json.get_ref<const std::string&>().empty())) return nullptr;
    if (!json.is_string()) FailExpected(json, "a record id", state);
    return &json.get_ref<const std::string&>();
}

std::shared_ptr<Serializable> FindRecordFor(const std::string& id, ReadState& state) {
    const RecordResolver* records = state.Options().records;
    // With no resolver the id goes unresolved without an error; with one, an unknown id fails. A
    // null result therefore means only that records were not available.
    if (!records) return nullptr;
    std::shared_ptr<Serializable> found = records->FindRecord(id);
    if (!found) state.Fail("no record has the id '" + id + "'");
    return found;
}

void FailRecordKind(const std::string& id, const Serializable& found, const std::type_info& expected,
                    ReadState& state) {
    state.Fail("record '" + id + "' is a " + RecordRegistry::DisplayName(typeid(found)) + ", not a " +
               RecordRegistry::DisplayName(expected));
}

// Stricter than record ids: without an object table a reference fails at once. Only null means no
// object, and an empty string is passed on as a reference.
const std::string* ObjectReferenceOf(const Json& json, ReadState& state) {
    if (json.is_null()) return nullptr;
    if (!json.is_string()) FailExpected(json, "an object reference", state);
    if (!state.Options().objects) state.Fail("object references can only be read in a template or a scene");
    return &json.get_ref<const std::string&>();
}

}  // namespace SerializationDetail

void FieldIO<bool>::Write(const bool& value, Json& out) { out = value; }
void FieldIO<bool>::Read(const Json& json, bool& value, ReadState& state) {
    if (!json.is_boolean()) SerializationDetail::FailExpected(json, "true or false", state);
    if (state.Applying()) value = json.get<bool>();
}

void FieldIO<std::string>::Write(const std::string& value, Json& out) { out = value; }
void FieldIO<std::string>::Read(const Json& json, std::string& value, ReadState& state) {
    if (!json.is_string()) SerializationDetail::FailExpected(json, "a string", state);
    if (state.Applying()) value = json.get<std::string>();
}

void FieldIO<Color>::Write(const Color& value, Json& out) {
    out = Json::object();
    out["r"] = FloatForJson(value.r);
    out["g"] = FloatForJson(value.g);
    out["b"] = FloatForJson(value.b);
    out["a"] = FloatForJson(value.a);
}
// Takes either a hex string or an object with channel members. The string is parsed even when not
// applying, so a bad colour is found during a check too.
void FieldIO<Color>::Read(const Json& json, Color& value, ReadState& state) {
    if (json.is_string()) {
        Color parsed;
        try {
            parsed = Color::FromHex(json.get<std::string>());
        } catch (const std::invalid_argument&) {
            // Turns the parser's exception into an ordinary read failure that quotes the text.
            state.Fail("expected a colour, got \"" + json.get<std::string>() + "\"");
        }
        if (state.Applying()) value = parsed;
        return;
    }
    if (!json.is_object()) SerializationDetail::FailExpected(json, "a colour", state);
    SerializationDetail::ReadVisitor visitor{json, state};
    VisitFields(visitor, value);
}

void FieldIO<AnimationCurve>::Write(const AnimationCurve& value, Json& out) {
    out = Json::object();
    FieldIO<std::vector<Keyframe>>::Write(value.Keys(), out["keys"]);
}
// Takes a bare list of keyframes or the object form that Write produces.
void FieldIO<AnimationCurve>::Read(const Json& json, AnimationCurve& value, ReadState& state) {
    if (json.is_array()) {
        FieldIO<std::vector<Keyframe>>::Read(json, value.MutableKeys(), state);
        return;
    }
    if (!json.is_object()) SerializationDetail::FailExpected(json, "a curve", state);
    auto it = json.find("keys");
    // An object without "keys" is no error and leaves the curve as it was.
    if (it == json.end()) return;
    ReadState::Scope scope(state, std::string_view("keys"));
    FieldIO<std::vector<Keyframe>>::Read(*it, value.MutableKeys(), state);
}

void FieldIO<TemplateRef>::Write(const TemplateRef& value, Json& out) {
    if (value.IsSet())
        out = value.AssetId();
    else
        out = nullptr;
}
// Null mirrors what Write puts out for an unset reference, so reading it clears the value instead
// of leaving the old one.
void FieldIO<TemplateRef>::Read(const Json& json, TemplateRef& value, ReadState& state) {
    if (json.is_null()) {
        if (state.Applying()) value = TemplateRef();
        return;
    }
    if (!json.is_string()) SerializationDetail::FailExpected(json, "a template asset id", state);
    if (state.Applying()) value = TemplateRef(json.get<std::string>());
}

}  // namespace Engine
