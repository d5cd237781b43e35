#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/AnimationCurve.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Object.h"
#include "serialization/FieldRange.h"
#include "serialization/JsonFwd.h"
#include "serialization/ReadState.h"
#include "serialization/RecordRef.h"
#include "serialization/RecordRegistry.h"
#include "serialization/Serializable.h"
#include "serialization/TemplateRef.h"

// How each field type is written to and read from JSON. A type declares its fields once:
//     template <class V> void VisitFields(V& v) { v("damage", damage); v("speed", speed); }
// (or a free `template <class V> void VisitFields(V& v, Type& t)` beside the type), and that one
// list drives writing (keys in visit order), checking and reading. A number field may name the
// range authored values must keep: v("radius", radius, FieldRange{0, 100}).
//
// FieldIO<T>::Write(value, out) sets out; FieldIO<T>::Read(json, value, state) never changes
// value while state.Applying() is false: the checking pass and the applying pass walk the same
// code, so what the check accepts the apply can do.
//
// Every component and record includes this header, so it sees JSON only as a declared type:
// the templates here walk a type's fields and leave each touch of a JSON value to the
// out-of-line functions below (FieldIO.cpp), which keeps the JSON library out of their builds.

namespace Engine {

template <class V>
void VisitFields(V& v, Vector2& value) {
    v("x", value.x);
    v("y", value.y);
}
template <class V>
void VisitFields(V& v, Vector3& value) {
    v("x", value.x);
    v("y", value.y);
    v("z", value.z);
}
template <class V>
void VisitFields(V& v, Color& value) {
    v("r", value.r);
    v("g", value.g);
    v("b", value.b);
    v("a", value.a);
}
template <class V>
void VisitFields(V& v, Keyframe& value) {
    v("time", value.time);
    v("value", value.value);
    v("inTangent", value.inTangent);
    v("outTangent", value.outTangent);
}

namespace SerializationDetail {
struct VisitProbe {
    template <class F>
    void operator()(const char*, F&) {}
    template <class F>
    void operator()(const char*, F&, const FieldRange&) {}
};
}  // namespace SerializationDetail

template <class T>
concept HasMemberVisitFields = requires(T& t, SerializationDetail::VisitProbe& v) { t.VisitFields(v); };
template <class T>
concept HasFreeVisitFields = requires(T& t, SerializationDetail::VisitProbe& v) { VisitFields(v, t); };
template <class T>
concept Visitable = HasMemberVisitFields<T> || HasFreeVisitFields<T>;

template <class V, class T>
void VisitAllFields(V& visitor, T& target) {
    if constexpr (HasMemberVisitFields<T>)
        target.VisitFields(visitor);
    else
        VisitFields(visitor, target);
}

template <class T>
struct FieldIO;

namespace SerializationDetail {

template <class T>
inline constexpr bool IsCharType = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
                                   std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> ||
                                   std::is_same_v<T, char32_t>;

// Writing: each sets out to one value; a member or element is added empty and then written.
void SetNull(Json& out);
void SetBool(Json& out, bool value);
void SetSigned(Json& out, int64_t value);
void SetUnsigned(Json& out, uint64_t value);
void SetFloat(Json& out, float value);
void SetDouble(Json& out, double value);
void SetString(Json& out, const std::string& value);
void SetEmptyObject(Json& out);
void SetEmptyList(Json& out);
Json& AddMember(Json& object, const char* key);
Json& AddElement(Json& list);

// Reading: the checks fail state with "expected <what>, got <the value's type>".
bool IsNull(const Json& json);
bool IsObject(const Json& json);
[[noreturn]] void FailExpected(const Json& json, const char* what, ReadState& state);
void RequireObject(const Json& json, ReadState& state);
// The member named key, or null; documentKey is the document's own copy of the name, which
// outlives the pass (key paths keep views of it).
const Json* FindMember(const Json& object, const char* key, std::string_view& documentKey);
// A list's length (failing when json is no list), and its entries.
size_t ListSize(const Json& json, ReadState& state);
const Json& ElementAt(const Json& list, size_t index);
// An object's member count (failing when json is no object), and its members in order.
size_t MemberCount(const Json& json, ReadState& state);
const Json& MemberAt(const Json& object, size_t index, std::string_view& key);

// A whole number within [min, max] that a type of `digits` value bits holds.
int64_t ReadSigned(const Json& json, ReadState& state, int64_t min, int64_t max, int digits);
uint64_t ReadUnsigned(const Json& json, ReadState& state, uint64_t max, int digits);
// A finite number no larger in size than max.
double ReadFloating(const Json& json, ReadState& state, double max);

template <class T>
T ReadInteger(const Json& json, ReadState& state) {
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_signed_v<T>)
        return static_cast<T>(ReadSigned(json, state, Limits::min(), Limits::max(), Limits::digits));
    else
        return static_cast<T>(ReadUnsigned(json, state, Limits::max(), Limits::digits));
}

// The kind a pointer field's object is read as: the registered kind its "type" names, else
// that of the object the pointer holds (current, may be null), else that of the declared type;
// null when that one is not registered.
const RecordRegistry::Kind* PointerKind(const Json& json, const std::type_info* current,
                                        const std::type_info& declared, ReadState& state);
// {"type": kind's name, ...source's fields}.
void WriteKind(Json& out, const RecordRegistry::Kind& kind, const Serializable& source);

// The id a record reference holds, or null for none (null or ""); fails on anything else.
const std::string* RecordIdOf(const Json& json, ReadState& state);
// The record with id when the pass resolves records (fails when none has it), else null.
std::shared_ptr<Serializable> FindRecordFor(const std::string& id, ReadState& state);
[[noreturn]] void FailRecordKind(const std::string& id, const Serializable& found, const std::type_info& expected,
                                 ReadState& state);

// The reference an object field holds, or null for none; fails on anything else, and where
// the pass resolves no objects.
const std::string* ObjectReferenceOf(const Json& json, ReadState& state);

struct WriteVisitor {
    Json& out;
    template <class F>
    void operator()(const char* key, F& field) {
        FieldIO<std::remove_const_t<F>>::Write(field, AddMember(out, key));
    }
    template <class F>
    void operator()(const std::string& key, F& field) {
        (*this)(key.c_str(), field);
    }
    template <class F>
    void operator()(const char* key, F& field, const FieldRange&) {
        (*this)(key, field);
    }
};

struct ReadVisitor {
    const Json& in;
    ReadState& state;
    template <class F>
    void operator()(const char* key, F& field) {
        static_assert(!std::is_const_v<F>, "a field that is read must not be const");
        std::string_view name;
        const Json* value = FindMember(in, key, name);
        if (!value) return;
        ReadState::Scope scope(state, name);
        FieldIO<F>::Read(*value, field, state);
    }
    template <class F>
    void operator()(const std::string& key, F& field) {
        (*this)(key.c_str(), field);
    }
    template <class F>
    void operator()(const char* key, F& field, const FieldRange& range) {
        std::string_view name;
        const Json* value = FindMember(in, key, name);
        if (!value) return;
        ReadState::Scope scope(state, name);
        CheckFieldRange(*value, range, state);
        FieldIO<F>::Read(*value, field, state);
    }
};

// "Root/Child/Leaf": the names from the root of the object's hierarchy.
inline std::string ObjectPath(const GameObject& object) {
    std::string path = object.Name();
    for (const Transform* t = object.transform().Parent(); t; t = t->Parent())
        path = t->gameObject().Name() + "/" + path;
    return path;
}

// A pointer that holds nothing yet reads into a fresh object, kept only by the applying pass.
template <class T, class Pointer>
void ReadPlainPointer(const Json& json, Pointer& pointer, ReadState& state) {
    if (pointer) {
        FieldIO<T>::Read(json, *pointer, state);
    } else if (state.Applying()) {
        auto fresh = std::make_unique<T>();
        FieldIO<T>::Read(json, *fresh, state);
        pointer = std::move(fresh);
    } else {
        T scratch{};
        FieldIO<T>::Read(json, scratch, state);
    }
}

// unique_ptr and shared_ptr fields: null, or an object; a kind derived from Serializable
// names its type ({"type": "Name", ...}) unless the pointer already holds that kind.
template <class T, class Pointer>
void ReadPointer(const Json& json, Pointer& pointer, ReadState& state) {
    if (IsNull(json)) {
        if (state.Applying()) pointer.reset();
        return;
    }
    if (!IsObject(json)) FailExpected(json, "an object or null", state);
    if constexpr (std::is_base_of_v<Serializable, T>) {
        const RecordRegistry::Kind* kind = PointerKind(json, pointer ? &typeid(*pointer) : nullptr, typeid(T), state);
        if (!kind) {
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
                ReadPlainPointer<T>(json, pointer, state);
                return;
            } else {
                state.Fail("expected a \"type\" naming a kind of " + RecordRegistry::DisplayName(typeid(T)));
            }
        }
        if (pointer && std::type_index(typeid(*pointer)) == kind->type) {
            kind->read(json, *pointer, state);
            return;
        }
        std::unique_ptr<Serializable> fresh = kind->create();
        T* typed = dynamic_cast<T*>(fresh.get());
        if (!typed) {
            ReadState::Scope scope(state, std::string_view("type"));
            state.Fail("type '" + kind->name + "' is not a kind of " + RecordRegistry::DisplayName(typeid(T)));
        }
        kind->read(json, *fresh, state);
        if (!state.Applying()) return;
        if constexpr (std::is_same_v<Pointer, std::shared_ptr<T>>) {
            std::shared_ptr<Serializable> owner(std::move(fresh));
            pointer = std::shared_ptr<T>(owner, typed);
        } else {
            fresh.release();
            pointer.reset(typed);
        }
    } else {
        ReadPlainPointer<T>(json, pointer, state);
    }
}

template <class T>
void WritePointer(const T* target, Json& out) {
    if (!target) return SetNull(out);
    if constexpr (std::is_base_of_v<Serializable, T>) {
        if (const RecordRegistry::Kind* kind = RecordRegistry::Find(std::type_index(typeid(*target))))
            return WriteKind(out, *kind, *target);
    }
    if constexpr (Visitable<T>) {
        FieldIO<T>::Write(*target, out);
    } else {
        SetNull(out);
    }
}

}  // namespace SerializationDetail

template <>
struct FieldIO<bool> {
    static void Write(const bool& value, Json& out);
    static void Read(const Json& json, bool& value, ReadState& state);
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !SerializationDetail::IsCharType<T>)
struct FieldIO<T> {
    static void Write(const T& value, Json& out) {
        if constexpr (std::is_signed_v<T>)
            SerializationDetail::SetSigned(out, static_cast<int64_t>(value));
        else
            SerializationDetail::SetUnsigned(out, static_cast<uint64_t>(value));
    }
    static void Read(const Json& json, T& value, ReadState& state) {
        T parsed = SerializationDetail::ReadInteger<T>(json, state);
        if (state.Applying()) value = parsed;
    }
};

template <class T>
    requires std::is_floating_point_v<T>
struct FieldIO<T> {
    static void Write(const T& value, Json& out) {
        if constexpr (std::is_same_v<T, float>)
            SerializationDetail::SetFloat(out, value);
        else
            SerializationDetail::SetDouble(out, static_cast<double>(value));
    }
    static void Read(const Json& json, T& value, ReadState& state) {
        const double number =
            SerializationDetail::ReadFloating(json, state, static_cast<double>(std::numeric_limits<T>::max()));
        if (state.Applying()) value = static_cast<T>(number);
    }
};

// Enums are written as their numbers.
template <class T>
    requires std::is_enum_v<T>
struct FieldIO<T> {
    using Underlying = std::underlying_type_t<T>;
    static void Write(const T& value, Json& out) {
        FieldIO<Underlying>::Write(static_cast<Underlying>(value), out);
    }
    static void Read(const Json& json, T& value, ReadState& state) {
        Underlying parsed = SerializationDetail::ReadInteger<Underlying>(json, state);
        if (state.Applying()) value = static_cast<T>(parsed);
    }
};

template <>
struct FieldIO<std::string> {
    static void Write(const std::string& value, Json& out);
    static void Read(const Json& json, std::string& value, ReadState& state);
};

// A struct with VisitFields is an object: present keys overwrite their fields, absent keys
// keep them, unknown keys are ignored.
template <class T>
    requires Visitable<T>
struct FieldIO<T> {
    static void Write(const T& value, Json& out) {
        SerializationDetail::SetEmptyObject(out);
        SerializationDetail::WriteVisitor visitor{out};
        VisitAllFields(visitor, const_cast<T&>(value));
    }
    static void Read(const Json& json, T& value, ReadState& state) {
        SerializationDetail::RequireObject(json, state);
        SerializationDetail::ReadVisitor visitor{json, state};
        VisitAllFields(visitor, value);
    }
};

// Colours are objects {"r","g","b","a"}; authored content may also give "#RRGGBB[AA]".
template <>
struct FieldIO<Color> {
    static void Write(const Color& value, Json& out);
    static void Read(const Json& json, Color& value, ReadState& state);
};

// A list takes exactly the document's entries; each entry starts from a default element.
template <class T>
struct FieldIO<std::vector<T>> {
    static void Write(const std::vector<T>& value, Json& out) {
        SerializationDetail::SetEmptyList(out);
        for (const auto& element : value) FieldIO<T>::Write(element, SerializationDetail::AddElement(out));
    }
    static void Read(const Json& json, std::vector<T>& value, ReadState& state) {
        const size_t count = SerializationDetail::ListSize(json, state);
        if (!state.Applying()) {
            for (size_t i = 0; i < count; ++i) {
                ReadState::Scope scope(state, i);
                T scratch{};
                FieldIO<T>::Read(SerializationDetail::ElementAt(json, i), scratch, state);
            }
            return;
        }
        std::vector<T> built;
        // Reserved up front: object references recorded while reading point into these elements.
        built.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            ReadState::Scope scope(state, i);
            if constexpr (std::is_same_v<T, bool>) {
                bool element = false;
                FieldIO<bool>::Read(SerializationDetail::ElementAt(json, i), element, state);
                built.push_back(element);
            } else {
                built.emplace_back();
                FieldIO<T>::Read(SerializationDetail::ElementAt(json, i), built.back(), state);
            }
        }
        value = std::move(built);
    }
};

// {"keys": [{"time","value","inTangent","outTangent"}, ...]}, or just the list of keys.
template <>
struct FieldIO<AnimationCurve> {
    static void Write(const AnimationCurve& value, Json& out);
    static void Read(const Json& json, AnimationCurve& value, ReadState& state);
};

// A map takes exactly the document's entries, like a list.
template <class T>
struct FieldIO<std::map<std::string, T>> {
    static void Write(const std::map<std::string, T>& value, Json& out) {
        SerializationDetail::SetEmptyObject(out);
        for (const auto& [key, element] : value) FieldIO<T>::Write(element, SerializationDetail::AddMember(out, key.c_str()));
    }
    static void Read(const Json& json, std::map<std::string, T>& value, ReadState& state) {
        const size_t count = SerializationDetail::MemberCount(json, state);
        std::map<std::string, T> built;
        for (size_t i = 0; i < count; ++i) {
            std::string_view key;
            const Json& element = SerializationDetail::MemberAt(json, i, key);
            ReadState::Scope scope(state, key);
            if (state.Applying()) {
                FieldIO<T>::Read(element, built[std::string(key)], state);
            } else {
                T scratch{};
                FieldIO<T>::Read(element, scratch, state);
            }
        }
        if (state.Applying()) value = std::move(built);
    }
};

template <class T>
struct FieldIO<std::optional<T>> {
    static void Write(const std::optional<T>& value, Json& out) {
        if (value)
            FieldIO<T>::Write(*value, out);
        else
            SerializationDetail::SetNull(out);
    }
    static void Read(const Json& json, std::optional<T>& value, ReadState& state) {
        if (SerializationDetail::IsNull(json)) {
            if (state.Applying()) value.reset();
            return;
        }
        if (value) {
            FieldIO<T>::Read(json, *value, state);
        } else if (state.Applying()) {
            value.emplace();
            FieldIO<T>::Read(json, *value, state);
        } else {
            T scratch{};
            FieldIO<T>::Read(json, scratch, state);
        }
    }
};

template <class T>
struct FieldIO<std::unique_ptr<T>> {
    static void Write(const std::unique_ptr<T>& value, Json& out) { SerializationDetail::WritePointer(value.get(), out); }
    static void Read(const Json& json, std::unique_ptr<T>& value, ReadState& state) {
        SerializationDetail::ReadPointer<T>(json, value, state);
    }
};

template <class T>
struct FieldIO<std::shared_ptr<T>> {
    static void Write(const std::shared_ptr<T>& value, Json& out) { SerializationDetail::WritePointer(value.get(), out); }
    static void Read(const Json& json, std::shared_ptr<T>& value, ReadState& state) {
        SerializationDetail::ReadPointer<T>(json, value, state);
    }
};

// A record by its id (a string; null or "" for none).
template <class T>
struct FieldIO<RecordRef<T>> {
    static void Write(const RecordRef<T>& value, Json& out) {
        if (value.IsSet())
            SerializationDetail::SetString(out, value.Id());
        else
            SerializationDetail::SetNull(out);
    }
    static void Read(const Json& json, RecordRef<T>& value, ReadState& state) {
        const std::string* id = SerializationDetail::RecordIdOf(json, state);
        if (!id) {
            if (state.Applying()) value.Reset();
            return;
        }
        std::shared_ptr<T> typed;
        if (std::shared_ptr<Serializable> found = SerializationDetail::FindRecordFor(*id, state)) {
            typed = std::dynamic_pointer_cast<T>(found);
            if (!typed) SerializationDetail::FailRecordKind(*id, *found, typeid(T), state);
        }
        if (state.Applying()) value.Assign(*id, typed);
    }
};

// An object template by its asset id (a string; null or "" for none).
template <>
struct FieldIO<TemplateRef> {
    static void Write(const TemplateRef& value, Json& out);
    static void Read(const Json& json, TemplateRef& value, ReadState& state);
};

// A game object or a component of the same template or scene, by the object's local "id" or
// by its path of names ("Root/Child"); a component reference takes that object's first
// component of the type. Resolved once the whole tree exists.
template <class T>
    requires(std::is_base_of_v<GameObject, T> || std::is_base_of_v<Component, T>)
struct FieldIO<Handle<T>> {
    static void Write(const Handle<T>& value, Json& out) {
        T* target = value.Get();
        if (!target) return SerializationDetail::SetNull(out);
        if constexpr (std::is_base_of_v<GameObject, T>)
            SerializationDetail::SetString(out, SerializationDetail::ObjectPath(*target));
        else
            SerializationDetail::SetString(out, SerializationDetail::ObjectPath(target->gameObject()));
    }
    static void Read(const Json& json, Handle<T>& value, ReadState& state) {
        const std::string* reference = SerializationDetail::ObjectReferenceOf(json, state);
        if (!reference) {
            if (state.Applying()) value.Reset();
            return;
        }
        if (!state.Applying()) return;
        state.Options().objects->Request(*reference, state.Path(), [&value](GameObject& object) -> std::string {
            if constexpr (std::is_base_of_v<GameObject, T>) {
                T* typed = dynamic_cast<T*>(&object);
                if (!typed) return "object '" + object.Name() + "' is not a " + DemangledTypeName(typeid(T));
                value = typed;
            } else {
                T* component = object.GetComponent<T>();
                if (!component)
                    return "object '" + object.Name() + "' has no component " + DemangledTypeName(typeid(T));
                value = component;
            }
            return {};
        });
    }
};

}  // namespace Engine
