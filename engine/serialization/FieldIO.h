#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/AnimationCurve.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Object.h"
#include "serialization/FieldRange.h"
#include "serialization/Json.h"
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
// Read(json, value, state) never changes value while state.Applying() is false: the checking
// pass and the applying pass walk the same code, so what the check accepts the apply can do.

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

template <class T>
T ReadInteger(const Json& json, ReadState& state) {
    if (json.is_number_unsigned()) {
        auto value = json.get<uint64_t>();
        if (!std::in_range<T>(value)) state.Fail("the number " + json.dump() + " is out of range");
        return static_cast<T>(value);
    }
    if (json.is_number_integer()) {
        auto value = json.get<int64_t>();
        if (!std::in_range<T>(value)) state.Fail("the number " + json.dump() + " is out of range");
        return static_cast<T>(value);
    }
    if (json.is_number_float()) {
        double value = json.get<double>();
        const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);
        const double low = std::is_signed_v<T> ? -high : 0.0;
        if (std::trunc(value) != value) state.Fail("expected a whole number, got " + json.dump());
        if (!(value >= low && value < high)) state.Fail("the number " + json.dump() + " is out of range");
        return static_cast<T>(value);
    }
    state.Fail("expected a whole number, got " + JsonTypeName(json));
}

struct WriteVisitor {
    Json& out;
    template <class F>
    void operator()(const char* key, F& field) {
        out[key] = FieldIO<std::remove_const_t<F>>::Write(field);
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
        auto it = in.find(key);
        if (it == in.end()) return;
        ReadState::Scope scope(state, std::string_view(it.key()));
        FieldIO<F>::Read(*it, field, state);
    }
    template <class F>
    void operator()(const std::string& key, F& field) {
        (*this)(key.c_str(), field);
    }
    template <class F>
    void operator()(const char* key, F& field, const FieldRange& range) {
        auto it = in.find(key);
        if (it == in.end()) return;
        ReadState::Scope scope(state, std::string_view(it.key()));
        CheckFieldRange(*it, range, state);
        FieldIO<F>::Read(*it, field, state);
    }
};

// "Root/Child/Leaf": the names from the root of the object's hierarchy.
inline std::string ObjectPath(const GameObject& object) {
    std::string path = object.Name();
    for (const Transform* t = object.transform().Parent(); t; t = t->Parent())
        path = t->gameObject().Name() + "/" + path;
    return path;
}

// unique_ptr and shared_ptr fields: null, or an object; a kind derived from Serializable
// names its type ({"type": "Name", ...}) unless the pointer already holds that kind.
template <class T, class Pointer>
void ReadPointer(const Json& json, Pointer& pointer, ReadState& state) {
    if (json.is_null()) {
        if (state.Applying()) pointer.reset();
        return;
    }
    if (!json.is_object()) state.Fail("expected an object or null, got " + JsonTypeName(json));
    if constexpr (std::is_base_of_v<Serializable, T>) {
        const RecordRegistry::Kind* kind = nullptr;
        auto typeIt = json.find("type");
        if (typeIt != json.end()) {
            ReadState::Scope scope(state, std::string_view("type"));
            if (!typeIt->is_string()) state.Fail("expected a type name, got " + JsonTypeName(*typeIt));
            kind = RecordRegistry::Find(typeIt->template get<std::string>());
            if (!kind) state.Fail("unknown type '" + typeIt->template get<std::string>() + "'");
        } else if (pointer) {
            kind = RecordRegistry::Find(std::type_index(typeid(*pointer)));
        } else {
            kind = RecordRegistry::Find(std::type_index(typeid(T)));
        }
        if (!kind) {
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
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
}

template <class T>
Json WritePointer(const T* target) {
    if (!target) return nullptr;
    if constexpr (std::is_base_of_v<Serializable, T>) {
        if (const RecordRegistry::Kind* kind = RecordRegistry::Find(std::type_index(typeid(*target)))) {
            Json out = Json::object();
            out["type"] = kind->name;
            Json fields = kind->write(*target);
            for (auto& [key, value] : fields.items()) out[key] = std::move(value);
            return out;
        }
    }
    if constexpr (Visitable<T>) {
        return FieldIO<T>::Write(*target);
    } else {
        return nullptr;
    }
}

}  // namespace SerializationDetail

template <>
struct FieldIO<bool> {
    static Json Write(const bool& value) { return value; }
    static void Read(const Json& json, bool& value, ReadState& state) {
        if (!json.is_boolean()) state.Fail("expected true or false, got " + JsonTypeName(json));
        if (state.Applying()) value = json.get<bool>();
    }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !SerializationDetail::IsCharType<T>)
struct FieldIO<T> {
    static Json Write(const T& value) {
        if constexpr (std::is_signed_v<T>)
            return static_cast<int64_t>(value);
        else
            return static_cast<uint64_t>(value);
    }
    static void Read(const Json& json, T& value, ReadState& state) {
        T parsed = SerializationDetail::ReadInteger<T>(json, state);
        if (state.Applying()) value = parsed;
    }
};

template <class T>
    requires std::is_floating_point_v<T>
struct FieldIO<T> {
    static Json Write(const T& value) {
        if constexpr (std::is_same_v<T, float>)
            return FloatForJson(value);
        else
            return static_cast<double>(value);
    }
    static void Read(const Json& json, T& value, ReadState& state) {
        if (!json.is_number()) state.Fail("expected a number, got " + JsonTypeName(json));
        const double number = json.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(std::numeric_limits<T>::max()))
            state.Fail("the number " + json.dump() + " is out of range");
        if (state.Applying()) value = static_cast<T>(number);
    }
};

// Enums are written as their numbers.
template <class T>
    requires std::is_enum_v<T>
struct FieldIO<T> {
    using Underlying = std::underlying_type_t<T>;
    static Json Write(const T& value) { return FieldIO<Underlying>::Write(static_cast<Underlying>(value)); }
    static void Read(const Json& json, T& value, ReadState& state) {
        Underlying parsed = SerializationDetail::ReadInteger<Underlying>(json, state);
        if (state.Applying()) value = static_cast<T>(parsed);
    }
};

template <>
struct FieldIO<std::string> {
    static Json Write(const std::string& value) { return value; }
    static void Read(const Json& json, std::string& value, ReadState& state) {
        if (!json.is_string()) state.Fail("expected a string, got " + JsonTypeName(json));
        if (state.Applying()) value = json.get<std::string>();
    }
};

// A struct with VisitFields is an object: present keys overwrite their fields, absent keys
// keep them, unknown keys are ignored.
template <class T>
    requires Visitable<T>
struct FieldIO<T> {
    static Json Write(const T& value) {
        Json out = Json::object();
        SerializationDetail::WriteVisitor visitor{out};
        VisitAllFields(visitor, const_cast<T&>(value));
        return out;
    }
    static void Read(const Json& json, T& value, ReadState& state) {
        if (!json.is_object()) state.Fail("expected an object, got " + JsonTypeName(json));
        SerializationDetail::ReadVisitor visitor{json, state};
        VisitAllFields(visitor, value);
    }
};

// Colours are objects {"r","g","b","a"}; authored content may also give "#RRGGBB[AA]".
template <>
struct FieldIO<Color> {
    static Json Write(const Color& value) {
        Json out = Json::object();
        out["r"] = FloatForJson(value.r);
        out["g"] = FloatForJson(value.g);
        out["b"] = FloatForJson(value.b);
        out["a"] = FloatForJson(value.a);
        return out;
    }
    static void Read(const Json& json, Color& value, ReadState& state) {
        if (json.is_string()) {
            Color parsed;
            try {
                parsed = Color::FromHex(json.get<std::string>());
            } catch (const std::invalid_argument&) {
                state.Fail("expected a colour, got \"" + json.get<std::string>() + "\"");
            }
            if (state.Applying()) value = parsed;
            return;
        }
        if (!json.is_object()) state.Fail("expected a colour, got " + JsonTypeName(json));
        SerializationDetail::ReadVisitor visitor{json, state};
        VisitFields(visitor, value);
    }
};

// A list takes exactly the document's entries; each entry starts from a default element.
template <class T>
struct FieldIO<std::vector<T>> {
    static Json Write(const std::vector<T>& value) {
        Json out = Json::array();
        for (const auto& element : value) out.push_back(FieldIO<T>::Write(element));
        return out;
    }
    static void Read(const Json& json, std::vector<T>& value, ReadState& state) {
        if (!json.is_array()) state.Fail("expected a list, got " + JsonTypeName(json));
        if (!state.Applying()) {
            for (size_t i = 0; i < json.size(); ++i) {
                ReadState::Scope scope(state, i);
                T scratch{};
                FieldIO<T>::Read(json[i], scratch, state);
            }
            return;
        }
        std::vector<T> built;
        // Reserved up front: object references recorded while reading point into these elements.
        built.reserve(json.size());
        for (size_t i = 0; i < json.size(); ++i) {
            ReadState::Scope scope(state, i);
            if constexpr (std::is_same_v<T, bool>) {
                bool element = false;
                FieldIO<bool>::Read(json[i], element, state);
                built.push_back(element);
            } else {
                built.emplace_back();
                FieldIO<T>::Read(json[i], built.back(), state);
            }
        }
        value = std::move(built);
    }
};

// {"keys": [{"time","value","inTangent","outTangent"}, ...]}, or just the list of keys.
template <>
struct FieldIO<AnimationCurve> {
    static Json Write(const AnimationCurve& value) {
        Json out = Json::object();
        out["keys"] = FieldIO<std::vector<Keyframe>>::Write(value.Keys());
        return out;
    }
    static void Read(const Json& json, AnimationCurve& value, ReadState& state) {
        if (json.is_array()) {
            FieldIO<std::vector<Keyframe>>::Read(json, value.MutableKeys(), state);
            return;
        }
        if (!json.is_object()) state.Fail("expected a curve, got " + JsonTypeName(json));
        auto it = json.find("keys");
        if (it == json.end()) return;
        ReadState::Scope scope(state, std::string_view("keys"));
        FieldIO<std::vector<Keyframe>>::Read(*it, value.MutableKeys(), state);
    }
};

// A map takes exactly the document's entries, like a list.
template <class T>
struct FieldIO<std::map<std::string, T>> {
    static Json Write(const std::map<std::string, T>& value) {
        Json out = Json::object();
        for (const auto& [key, element] : value) out[key] = FieldIO<T>::Write(element);
        return out;
    }
    static void Read(const Json& json, std::map<std::string, T>& value, ReadState& state) {
        if (!json.is_object()) state.Fail("expected an object, got " + JsonTypeName(json));
        std::map<std::string, T> built;
        for (auto it = json.begin(); it != json.end(); ++it) {
            ReadState::Scope scope(state, std::string_view(it.key()));
            if (state.Applying()) {
                FieldIO<T>::Read(*it, built[it.key()], state);
            } else {
                T scratch{};
                FieldIO<T>::Read(*it, scratch, state);
            }
        }
        if (state.Applying()) value = std::move(built);
    }
};

template <class T>
struct FieldIO<std::optional<T>> {
    static Json Write(const std::optional<T>& value) { return value ? FieldIO<T>::Write(*value) : Json(nullptr); }
    static void Read(const Json& json, std::optional<T>& value, ReadState& state) {
        if (json.is_null()) {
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
    static Json Write(const std::unique_ptr<T>& value) { return SerializationDetail::WritePointer(value.get()); }
    static void Read(const Json& json, std::unique_ptr<T>& value, ReadState& state) {
        SerializationDetail::ReadPointer<T>(json, value, state);
    }
};

template <class T>
struct FieldIO<std::shared_ptr<T>> {
    static Json Write(const std::shared_ptr<T>& value) { return SerializationDetail::WritePointer(value.get()); }
    static void Read(const Json& json, std::shared_ptr<T>& value, ReadState& state) {
        SerializationDetail::ReadPointer<T>(json, value, state);
    }
};

// A record by its id (a string; null or "" for none).
template <class T>
struct FieldIO<RecordRef<T>> {
    static Json Write(const RecordRef<T>& value) { return value.IsSet() ? Json(value.Id()) : Json(nullptr); }
    static void Read(const Json& json, RecordRef<T>& value, ReadState& state) {
        if (json.is_null() || (json.is_string() && json.get_ref<const std::string&>().empty())) {
            if (state.Applying()) value.Reset();
            return;
        }
        if (!json.is_string()) state.Fail("expected a record id, got " + JsonTypeName(json));
        const std::string& id = json.get_ref<const std::string&>();
        std::shared_ptr<T> typed;
        if (const RecordResolver* records = state.Options().records) {
            std::shared_ptr<Serializable> found = records->FindRecord(id);
            if (!found) state.Fail("no record has the id '" + id + "'");
            typed = std::dynamic_pointer_cast<T>(found);
            if (!typed)
                state.Fail("record '" + id + "' is a " + RecordRegistry::DisplayName(typeid(*found)) + ", not a " +
                           RecordRegistry::DisplayName(typeid(T)));
        }
        if (state.Applying()) value.Assign(id, typed);
    }
};

// An object template by its asset id (a string; null or "" for none).
template <>
struct FieldIO<TemplateRef> {
    static Json Write(const TemplateRef& value) { return value.IsSet() ? Json(value.AssetId()) : Json(nullptr); }
    static void Read(const Json& json, TemplateRef& value, ReadState& state) {
        if (json.is_null()) {
            if (state.Applying()) value = TemplateRef();
            return;
        }
        if (!json.is_string()) state.Fail("expected a template asset id, got " + JsonTypeName(json));
        if (state.Applying()) value = TemplateRef(json.get<std::string>());
    }
};

// A game object or a component of the same template or scene, by the object's local "id" or
// by its path of names ("Root/Child"); a component reference takes that object's first
// component of the type. Resolved once the whole tree exists.
template <class T>
    requires(std::is_base_of_v<GameObject, T> || std::is_base_of_v<Component, T>)
struct FieldIO<Handle<T>> {
    static Json Write(const Handle<T>& value) {
        T* target = value.Get();
        if (!target) return nullptr;
        if constexpr (std::is_base_of_v<GameObject, T>)
            return SerializationDetail::ObjectPath(*target);
        else
            return SerializationDetail::ObjectPath(target->gameObject());
    }
    static void Read(const Json& json, Handle<T>& value, ReadState& state) {
        if (json.is_null()) {
            if (state.Applying()) value.Reset();
            return;
        }
        if (!json.is_string()) state.Fail("expected an object reference, got " + JsonTypeName(json));
        ObjectResolver* objects = state.Options().objects;
        if (!objects) state.Fail("object references can only be read in a template or a scene");
        if (!state.Applying()) return;
        objects->Request(json.get<std::string>(), state.Path(), [&value](GameObject& object) -> std::string {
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
