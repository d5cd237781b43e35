/*
 * Turns authored JSON into clips, checking fields as it reads them and reporting a bad one as a
 * LoadError that carries the field's path. FromJson makes the clip from its name, length and wrap
 * mode, then feeds it through AddCurve and AddEvent, the same calls that code uses to build a clip
 * by hand. Keys given without tangents get them from FillTangents once the curve holds them. The
 * clip is returned only after the last check, so a failure never hands a half-read clip to the
 * caller.
 */
#include "animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/Math.h"
#include "serialization/Json.h"
#include "serialization/SerializationError.h"

namespace Engine {

namespace {
// Serials only tell clips apart; one count for the process keeps them apart across runs too.
uint64_t NextSerial() {
    // Incremented before use, so the first clip gets 1 and 0 is not handed out at the start.
    static uint64_t serial = 0;
    return ++serial;
}

struct PropertyName {
    const char* name;
    AnimatedProperty property;
};
// One table serves both directions: FromJson looks up a property by name and AnimatedPropertyName
// looks up a name by property. A new enum value needs a row here, or files cannot use it and its
// name comes out as "?". The name "color" has no row because it stands for four properties and is
// handled apart.
constexpr PropertyName kProperties[] = {
    {"localPosition.x", AnimatedProperty::LocalPositionX}, {"localPosition.y", AnimatedProperty::LocalPositionY},
    {"rotation", AnimatedProperty::Rotation},               {"scale.x", AnimatedProperty::ScaleX},
    {"scale.y", AnimatedProperty::ScaleY},                  {"color.r", AnimatedProperty::ColorR},
    {"color.g", AnimatedProperty::ColorG},                  {"color.b", AnimatedProperty::ColorB},
    {"color.a", AnimatedProperty::ColorA},
};

// The file a clip comes from, and where the clip sits inside it ("clips[2]", or nothing).
struct Source {
    // Both members are references, so a Source must not outlive the strings it was made from;
    // FromJson keeps it on the stack for the length of the call.
    const std::string& file;
    const std::string& prefix;
};

// A field "curves[0].keys" under the prefix "clips[2]" is reported as "clips[2].curves[0].keys".
// Because this never returns, callers can use an iterator or value right after the check that
// guards it.
[[noreturn]] void Fail(const Source& source, const std::string& field, const std::string& what) {
    throw LoadError(source.file, "", source.prefix.empty() ? field : source.prefix + "." + field, what);
}

float AsFloat(const Json& value, const Source& source, const std::string& field) {
    if (!value.is_number()) Fail(source, field, "expected a number");
    double number = value.get<double>();
    // The range is checked while the value is still a double. A number such as 1e39 is finite
    // there but does not fit a float, so checking after the cast would be too late.
    if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max()))
        Fail(source, field, "the number " + value.dump() + " is out of range");
    return static_cast<float>(number);
}

float NumberAt(const Json& j, const char* key, const Source& source, const std::string& field) {
    auto it = j.find(key);
    // A missing key and a key of the wrong type give the same error.
    if (it == j.end() || !it->is_number()) Fail(source, field + "." + key, "expected a number");
    return AsFloat(*it, source, field + "." + key);
}

// Tangents for keys given without them: straight segments, or smooth (each inner key takes the
// slope between its neighbours; the ends are flat).
void FillTangents(std::vector<Keyframe>& keys, bool smooth) {
    auto slope = [&](size_t a, size_t b) {
        // Two keys at the same time would divide by zero, so they get a flat slope of 0. The keys
        // must already be in time order, since a negative step also comes out flat.
        float dt = keys[b].time - keys[a].time;
        return dt > 0.f ? (keys[b].value - keys[a].value) / dt : 0.f;
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        if (smooth) {
            // For keys (0, 0), (0.5, 40) and (1, 20) the middle key gets (20 - 0) / (1 - 0) = 20
            // on both sides, and its own value plays no part.
            float s = (i == 0 || i + 1 == keys.size()) ? 0.f : slope(i - 1, i + 1);
            keys[i].inTangent = keys[i].outTangent = s;
        } else {
            // With the same three keys, the middle one arrives at 40 / 0.5 = 80 and leaves at -20
            // / 0.5 = -40, so the two sides differ and the corner stays sharp. The outer sides of
            // the first and last key have no segment and stay 0.
            keys[i].inTangent = i > 0 ? slope(i - 1, i) : 0.f;
            keys[i].outTangent = i + 1 < keys.size() ? slope(i, i + 1) : 0.f;
        }
    }
}
}  // namespace

const char* AnimatedPropertyName(AnimatedProperty property) {
    for (const auto& p : kProperties)
        if (p.property == property) return p.name;
    return "?";
}

// A negative length becomes 0, and so does NaN because of the order of the arguments to std::max.
// FromJson refuses lengths of 0 or less before it gets here, so the clamp matters for clips built
// in code.
AnimationClip::AnimationClip(std::string name, float length, WrapMode wrap)
    : _name(std::move(name)), _length(std::max(0.f, length)), _wrap(wrap), _serial(NextSerial()) {}

// Curves are kept in the order added and duplicates are not merged: two curves for the same path
// and property both stay in the list.
void AnimationClip::AddCurve(std::string path, AnimatedProperty property, AnimationCurve curve) {
    _curves.push_back({std::move(path), property, std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent event) {
    // upper_bound finds the place after events of equal time, so two events at 0.4 keep the order
    // in which they were added.
    auto it = std::upper_bound(_events.begin(), _events.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    _events.insert(it, std::move(event));
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& json, const std::string& file,
                                                       const std::string& defaultName, const std::string& fieldPrefix) {
    const Source source{file, fieldPrefix};
    if (!json.is_object()) Fail(source, "clip", "expected an object");
    std::string name = defaultName;
    if (auto it = json.find("name"); it != json.end()) {
        if (!it->is_string()) Fail(source, "name", "expected a string");
        name = it->get<std::string>();
    }
    // Tested after the override, so an explicit empty "name" is refused even when the caller
    // passed a default.
    if (name.empty()) Fail(source, "name", "a clip needs a name");
    float length = NumberAt(json, "length", source, "clip");
    if (length <= 0.f) Fail(source, "length", "must be greater than 0");
    WrapMode wrap = WrapMode::Once;
    if (auto it = json.find("wrapMode"); it != json.end()) {
        // A value that is not a string becomes "" and so ends in the same error as an unknown
        // word; only an absent key keeps the default of Once.
        std::string w = it->is_string() ? it->get<std::string>() : "";
        if (w == "loop") wrap = WrapMode::Loop;
        else if (w == "once") wrap = WrapMode::Once;
        else Fail(source, "wrapMode", "expected \"loop\" or \"once\"");
    }
    auto clip = std::make_shared<AnimationClip>(name, length, wrap);

    // Curves and events are both optional, so a name and a length are enough for a valid clip.
    if (auto curves = json.find("curves"); curves != json.end()) {
        if (!curves->is_array()) Fail(source, "curves", "expected an array");
        for (size_t i = 0; i < curves->size(); ++i) {
            const auto& c = (*curves)[i];
            const std::string field = "curves[" + std::to_string(i) + "]";
            if (!c.is_object()) Fail(source, field, "expected an object");
            std::string path;
            if (auto p = c.find("path"); p != c.end()) {
                if (!p->is_string()) Fail(source, field + ".path", "expected a string");
                path = p->get<std::string>();
            }
            auto prop = c.find("property");
            if (prop == c.end() || !prop->is_string()) Fail(source, field + ".property", "expected a string");
            const std::string propName = prop->get<std::string>();
            bool smooth = false;
            if (auto in = c.find("interpolation"); in != c.end()) {
                std::string v = in->is_string() ? in->get<std::string>() : "";
                if (v == "smooth") smooth = true;
                else if (v != "linear") Fail(source, field + ".interpolation", "expected \"linear\" or \"smooth\"");
            }
            auto keysIt = c.find("keys");
            if (keysIt == c.end() || !keysIt->is_array() || keysIt->empty())
                Fail(source, field + ".keys", "expected a non-empty array");

            // This has to come before the table lookup, which would refuse "color" as unknown.
            // Each colour key becomes one key per channel at the same time, giving four separate
            // curves.
            if (propName == "color") {
                std::vector<Keyframe> channels[4];
                for (size_t k = 0; k < keysIt->size(); ++k) {
                    const auto& key = (*keysIt)[k];
                    const std::string kf = field + ".keys[" + std::to_string(k) + "]";
                    if (!key.is_object()) Fail(source, kf, "expected {\"time\", \"color\"}");
                    float t = NumberAt(key, "time", source, kf);
                    auto col = key.find("color");
                    if (col == key.end() || !col->is_string()) Fail(source, kf + ".color", "expected a hex colour");
                    Color color;
                    // The colour parser knows nothing of the file, so its message is rethrown with
                    // the source and the key's path added.
                    try {
                        color = Color::FromHex(col->get<std::string>());
                    } catch (const std::exception& e) {
                        Fail(source, kf + ".color", e.what());
                    }
                    const float v[4] = {color.r, color.g, color.b, color.a};
                    for (int ch = 0; ch < 4; ++ch) channels[ch].push_back({t, v[ch], 0.f, 0.f});
                }
                const AnimatedProperty props[4] = {AnimatedProperty::ColorR, AnimatedProperty::ColorG,
                                                   AnimatedProperty::ColorB, AnimatedProperty::ColorA};
                for (int ch = 0; ch < 4; ++ch) {
                    AnimationCurve sorted(std::move(channels[ch]));
                    // Tangents are worked out on the keys as the curve holds them, because each
                    // slope depends on which keys are neighbours there.
                    FillTangents(sorted.MutableKeys(), smooth);
                    clip->AddCurve(path, props[ch], std::move(sorted));
                }
                continue;
            }

            const PropertyName* found = nullptr;
            for (const auto& p : kProperties)
                if (propName == p.name) found = &p;
            if (!found) Fail(source, field + ".property", "unknown property \"" + propName + "\"");

            std::vector<Keyframe> keys;
            // This flag covers the whole curve: a single key with "in" or "out" turns off
            // FillTangents for all of them. Keys without tangents then stay flat at 0 and
            // "interpolation" has no effect on the curve.
            bool explicitTangents = false;
            for (size_t k = 0; k < keysIt->size(); ++k) {
                const auto& key = (*keysIt)[k];
                const std::string kf = field + ".keys[" + std::to_string(k) + "]";
                // A pair whose parts are not both numbers, such as [0, "x"], fails this test and
                // ends in the error below.
                if (key.is_array() && key.size() == 2 && key[0].is_number() && key[1].is_number()) {
                    keys.push_back({AsFloat(key[0], source, kf + "[0]"), AsFloat(key[1], source, kf + "[1]"), 0.f, 0.f});
                } else if (key.is_object()) {
                    Keyframe kfr{NumberAt(key, "time", source, kf), NumberAt(key, "value", source, kf), 0.f, 0.f};
                    if (key.contains("in") || key.contains("out")) {
                        explicitTangents = true;
                        kfr.inTangent = key.contains("in") ? NumberAt(key, "in", source, kf) : 0.f;
                        kfr.outTangent = key.contains("out") ? NumberAt(key, "out", source, kf) : 0.f;
                    }
                    keys.push_back(kfr);
                } else {
                    Fail(source, kf, "expected [time, value] or {\"time\", \"value\"}");
                }
            }
            AnimationCurve curve(std::move(keys));
            if (!explicitTangents) FillTangents(curve.MutableKeys(), smooth);
            clip->AddCurve(path, found->property, std::move(curve));
        }
    }

    if (auto events = json.find("events"); events != json.end()) {
        if (!events->is_array()) Fail(source, "events", "expected an array");
        for (size_t i = 0; i < events->size(); ++i) {
            const auto& e = (*events)[i];
            const std::string field = "events[" + std::to_string(i) + "]";
            if (!e.is_object()) Fail(source, field, "expected an object");
            AnimationEvent ev;
            ev.time = NumberAt(e, "time", source, field);
            // Both ends are allowed: in a clip of length 1, an event at 0 or at 1 passes and one
            // at 1.01 is refused.
            if (ev.time < 0.f || ev.time > length) Fail(source, field + ".time", "outside the clip's length");
            auto n = e.find("name");
            if (n == e.end() || !n->is_string() || n->get<std::string>().empty())
                Fail(source, field + ".name", "expected a name");
            ev.name = n->get<std::string>();
            // The two parameters are more lenient than other fields: one of the wrong type is
            // skipped and keeps its default. A numeric "float" that is out of range still fails.
            if (auto s = e.find("string"); s != e.end() && s->is_string()) ev.stringParameter = s->get<std::string>();
            if (auto f = e.find("float"); f != e.end() && f->is_number())
                ev.floatParameter = AsFloat(*f, source, field + ".float");
            clip->AddEvent(std::move(ev));
        }
    }
    return clip;
}

}  // namespace Engine
