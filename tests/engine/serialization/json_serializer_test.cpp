/*
 * Checks how objects become JSON text and come back. A type lists its keys and fields once, in
 * VisitFields, and the serializer passes in a visitor that either writes or reads them. Reading
 * works on an existing object: keys missing from the text leave their fields alone, and a failed
 * read leaves the object as it was and throws a SerializationError with the path of the bad key.
 * Pointers to a base type also need the concrete type registered under a name, which is stored in
 * the text as "type".
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "serialization/JsonSerializer.h"
#include "serialization/RecordRegistry.h"

using namespace Engine;

namespace {

// Written as its number. The one-byte underlying type sets the range accepted on reading, so 300
// is refused.
enum class Kind : uint8_t { None = 0, Attack = 1, Defence = 2, Health = 3 };

// List entries start from these defaults when read, so a key missing from an entry gives 0 or
// false.
struct Entry {
    int level = 0;
    bool isOpen = false;
    template <class V>
    void VisitFields(V& v) {
        v("Level", level);
        v("IsOpen", isOpen);
    }
};

struct Progress {
    int level = 0;
    std::vector<Entry> infos;
    template <class V>
    void VisitFields(V& v) {
        v("Level", level);
        v("LevelInfos", infos);
    }
};

struct Resources {
    float coins = 0.f;
    template <class V>
    void VisitFields(V& v) {
        v("CoinCount", coins);
    }
};

// Two flags of the same type, so a test can give one in the text and see that the other is kept.
struct Settings {
    bool vibrationOff = false;
    bool soundOff = false;
    template <class V>
    void VisitFields(V& v) {
        v("IsCloseVibration", vibrationOff);
        v("IsCloseSound", soundOff);
    }
};

// Keys deliberately not in alphabetical order: the file keeps the order of declaration.
struct SaveLike {
    Progress progress;
    Resources resources;
    Settings settings;
    template <class V>
    void VisitFields(V& v) {
        v("<PlayerProgressData>k__BackingField", progress);
        v("<PlayerResourceData>k__BackingField", resources);
        v("<SettingsData>k__BackingField", settings);
    }
};

// Every supported value type at once, declared with a free VisitFields.
struct Everything {
    bool flag = false;
    int32_t small = 0;
    int64_t big = 0;
    uint8_t byte = 0;
    float f = 0.f;
    double d = 0.0;
    std::string text;
    Kind kind = Kind::None;
    Vector2 v2;
    Vector3 v3;
    Color color;
    AnimationCurve curve;
    std::vector<std::vector<int>> grid;
    // Its elements are packed bits reached through proxy objects, not real bool references, so it
    // takes a different path from other vectors.
    std::vector<bool> bits;
    std::map<std::string, float> table;
    std::optional<Entry> maybe;
    TemplateRef prefab;
};
// A free function in the same namespace as Everything, so a call is resolved through the
// argument's type. It serves types that have no VisitFields member of their own.
template <class V>
void VisitFields(V& v, Everything& e) {
    v("flag", e.flag);
    v("small", e.small);
    v("big", e.big);
    v("byte", e.byte);
    v("f", e.f);
    v("d", e.d);
    v("text", e.text);
    v("kind", e.kind);
    v("v2", e.v2);
    v("v3", e.v3);
    v("color", e.color);
    v("curve", e.curve);
    v("grid", e.grid);
    v("bits", e.bits);
    v("table", e.table);
    v("maybe", e.maybe);
    v("prefab", e.prefab);
}

// VisitFields is a template and so cannot be virtual: called through a Shape it would visit only
// the label. That is why the concrete types are registered below.
struct Shape : Serializable {
    std::string label;
    virtual float Area() const = 0;
    template <class V>
    void VisitFields(V& v) {
        v("label", label);
    }
};
struct Circle : Shape {
    float radius = 1.f;
    float Area() const override { return Mathf::PI * radius * radius; }
    template <class V>
    void VisitFields(V& v) {
        // The derived VisitFields hides this one, so without the call the label would be lost.
        // Calling it first puts the base's keys before the derived ones in the text.
        Shape::VisitFields(v);
        v("radius", radius);
    }
};
struct Box : Shape {
    Vector2 size{1.f, 1.f};
    float Area() const override { return size.x * size.y; }
    template <class V>
    void VisitFields(V& v) {
        Shape::VisitFields(v);
        v("size", size);
    }
};
// The name goes into saved text as the value of "type", so changing it makes existing text
// unreadable.
ENGINE_REGISTER_RECORD(Circle, "SerializationTestCircle");
ENGINE_REGISTER_RECORD(Box, "SerializationTestBox");

// Holds a shape by sole ownership and others by shared ownership, so both pointer kinds are
// covered, alone and in a list.
struct Drawing {
    std::unique_ptr<Shape> main;
    std::vector<std::shared_ptr<Shape>> others;
    template <class V>
    void VisitFields(V& v) {
        v("main", main);
        v("others", others);
    }
};

SaveLike Sample() {
    SaveLike s;
    s.progress.level = 2;
    // Three entries with values that differ from the defaults, so tests can tell old entries,
    // fresh entries and a changed list length apart.
    s.progress.infos = {{0, true}, {1, true}, {2, false}};
    s.resources.coins = 12.9f;
    s.settings.soundOff = true;
    return s;
}

}  // namespace

// The whole text is compared, which fixes key order, the absence of spaces and the float format.
// Widened to double, 12.9f would print as 12.899999618530273.
TEST(JsonSerializer, WritesOneCompactLineInDeclarationOrderWithShortestFloats) {
    EXPECT_EQ(JsonSerializer::WriteText(Sample()),
              R"({"<PlayerProgressData>k__BackingField":{"Level":2,"LevelInfos":[{"Level":0,"IsOpen":true},)"
              R"({"Level":1,"IsOpen":true},{"Level":2,"IsOpen":false}]},)"
              R"("<PlayerResourceData>k__BackingField":{"CoinCount":12.9},)"
              R"("<SettingsData>k__BackingField":{"IsCloseVibration":false,"IsCloseSound":true}})");
}

TEST(JsonSerializer, FloatsKeepTheirShortestRoundTripText) {
    struct Case {
        float value;
        const char* text;
    };
    // Whole numbers keep a ".0", so 3 is written as "3.0", and 2^24 is written out in digits while
    // 1e-7 uses an exponent.
    for (Case c : {Case{12.9f, "12.9"}, Case{0.1f, "0.1"}, Case{-3.42f, "-3.42"}, Case{1e-7f, "1e-07"},
                   Case{3.f, "3.0"}, Case{16777216.f, "16777216.0"}, Case{0.3f, "0.3"}}) {
        Resources r;
        r.coins = c.value;
        std::string text = JsonSerializer::WriteText(r);
        EXPECT_EQ(text, std::string(R"({"CoinCount":)") + c.text + "}") << c.value;
        Resources back;
        JsonSerializer::ReadText(text, back);
        // Exact equality is meant here: the shortest text must still lead back to the very same
        // float.
        EXPECT_EQ(back.coins, c.value) << text;
    }
}

TEST(JsonSerializer, EveryFieldTypeRoundTrips) {
    Everything e;
    e.flag = true;
    e.small = -7;
    // 2^40 does not fit in 32 bits, so a detour through int would show.
    e.big = int64_t{1} << 40;
    e.byte = 200;
    e.f = 0.7f;
    e.d = 0.1;
    // Holds a letter outside ASCII and quotes that must be escaped in the text.
    e.text = "h\u00e9llo \"q\"";
    e.kind = Kind::Health;
    e.v2 = {1.5f, -2.25f};
    e.v3 = {0.1f, 0.2f, 0.3f};
    e.color = {1.f, 0.5f, 0.25f, 0.75f};
    // The last number of a key is its outgoing tangent, which is checked as 2 after reading.
    e.curve = AnimationCurve({{0.f, 0.f, 0.f, 2.f}, {1.f, 1.f, 0.5f, 0.f}});
    // The empty row must survive as a row, not be dropped.
    e.grid = {{1, 2}, {}, {3}};
    e.bits = {true, false, true};
    e.table = {{"a", 1.1f}, {"b", 2.2f}};
    e.maybe = Entry{4, true};
    e.prefab = TemplateRef("effects/Smoke");

    Json json = JsonSerializer::Write(e);
    EXPECT_EQ(json["kind"], 3);
    EXPECT_EQ(json["color"].dump(), R"({"r":1.0,"g":0.5,"b":0.25,"a":0.75})");
    EXPECT_EQ(json["prefab"], "effects/Smoke");
    EXPECT_EQ(json["v3"].dump(), R"({"x":0.1,"y":0.2,"z":0.3})");

    Everything back;
    JsonSerializer::ReadText(JsonSerializer::WriteText(e), back);
    // Everything has no equality operator, so the two objects are compared through their JSON. A
    // field lost on writing would be missing on both sides, hence the direct checks that follow.
    EXPECT_EQ(JsonSerializer::Write(back), json);
    EXPECT_EQ(back.curve.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(back.curve.Keys()[0].outTangent, 2.f);
    EXPECT_EQ(back.kind, Kind::Health);
    EXPECT_EQ(back.bits, e.bits);
    ASSERT_TRUE(back.maybe.has_value());
    EXPECT_EQ(back.maybe->level, 4);
}

TEST(JsonSerializer, ColoursAndCurvesAcceptTheirAuthoredShortForms) {
    Everything e;
    JsonSerializer::ReadText(R"({"color":"#FF8000","curve":[{"time":0,"value":1},{"time":2,"value":3}]})", e);
    // Hex 80 is 128, giving 128/255 for green, and a colour without alpha digits is opaque. The
    // curve is given as a bare list of keys without tangents.
    EXPECT_EQ(e.color, Color(1.f, 128.f / 255.f, 0.f, 1.f));
    ASSERT_EQ(e.curve.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(e.curve.Evaluate(2.f), 3.f);
}

TEST(JsonSerializer, OverwriteKeepsAbsentKeysIgnoresUnknownAndListsTakeTheFileEntries) {
    SaveLike s = Sample();
    // Differs from the sample and from the default, so keeping it cannot be mistaken for a reset.
    s.resources.coins = 40.f;
    JsonSerializer::ReadText(R"({"<SettingsData>k__BackingField":{"IsCloseVibration":true},"junk":[1,2],)"
                             R"("<PlayerProgressData>k__BackingField":{"LevelInfos":[{"Level":5},{"IsOpen":true}],)"
                             R"("Unknown":{"deep":1}}})",
                             s);
    EXPECT_TRUE(s.settings.vibrationOff);
    EXPECT_TRUE(s.settings.soundOff);  // absent: kept
    EXPECT_EQ(s.resources.coins, 40.f);
    EXPECT_EQ(s.progress.level, 2);
    // Exactly the file's two entries; each starts from a default entry, not from the old one.
    ASSERT_EQ(s.progress.infos.size(), 2u);
    EXPECT_EQ(s.progress.infos[0].level, 5);
    // The old first entry was open and the old second one had level 1, so false and 0 here can
    // only come from fresh defaults.
    EXPECT_FALSE(s.progress.infos[0].isOpen);
    EXPECT_EQ(s.progress.infos[1].level, 0);
    EXPECT_TRUE(s.progress.infos[1].isOpen);

    // An empty list is a value and clears the field, unlike a missing key, which keeps it.
    JsonSerializer::ReadText(R"({"<PlayerProgressData>k__BackingField":{"LevelInfos":[]}})", s);
    EXPECT_TRUE(s.progress.infos.empty());
}

TEST(JsonSerializer, SectionObjectsAreOverwrittenInPlace) {
    SaveLike s = Sample();
    Settings* section = &s.settings;
    // A pointer taken before the read must see the new value, so code may hold on to a section
    // across a load.
    JsonSerializer::ReadText(R"({"<SettingsData>k__BackingField":{"IsCloseSound":false}})", s);
    EXPECT_EQ(section, &s.settings);
    EXPECT_FALSE(section->soundOff);
}

TEST(JsonSerializer, AWrongTypeAnywhereAppliesNothingAndNamesTheKey) {
    // The path joins keys with dots and marks list positions with an index from 0, as in
    // LevelInfos[1].IsOpen. It is empty when the root itself has the wrong type.
    struct Case {
        const char* json;
        const char* path;
    };
    const Case cases[] = {
        {R"({"<SettingsData>k__BackingField":{"IsCloseSound":1}})", "<SettingsData>k__BackingField.IsCloseSound"},
        {R"({"<PlayerProgressData>k__BackingField":{"Level":"3"}})", "<PlayerProgressData>k__BackingField.Level"},
        {R"({"<PlayerProgressData>k__BackingField":{"Level":2.5}})", "<PlayerProgressData>k__BackingField.Level"},
        {R"({"<PlayerProgressData>k__BackingField":{"Level":1,"LevelInfos":[{"Level":1},{"IsOpen":"yes"}]}})",
         "<PlayerProgressData>k__BackingField.LevelInfos[1].IsOpen"},
        {R"({"<PlayerProgressData>k__BackingField":{"LevelInfos":{"Level":1}}})",
         "<PlayerProgressData>k__BackingField.LevelInfos"},
        {R"({"<PlayerResourceData>k__BackingField":{"CoinCount":null}})", "<PlayerResourceData>k__BackingField.CoinCount"},
        {R"({"<SettingsData>k__BackingField":[]})", "<SettingsData>k__BackingField"},
        {R"([1,2])", ""},
    };
    for (const Case& c : cases) {
        SaveLike s = Sample();
        // A valid value read before the bad one would stick if reading were not all-or-nothing.
        Json json = ParseJson(c.json);
        // emplace adds the key only if it is absent, so the case with a null CoinCount keeps its
        // null. Resources are visited before settings, so in the settings cases 99 is read ahead
        // of the error.
        if (json.is_object()) json["<PlayerResourceData>k__BackingField"].emplace("CoinCount", 99);
        std::string before = JsonSerializer::WriteText(s);
        try {
            JsonSerializer::Read(json, s);
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const SerializationError& e) {
            EXPECT_EQ(e.Path(), c.path) << c.json;
            // For the root case there is no key to look for in the message.
            if (*c.path) {
                EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
            }
        }
        // Comparing the full text shows that no field changed, including the coins, which would
        // otherwise have become 99.
        EXPECT_EQ(JsonSerializer::WriteText(s), before) << c.json;
    }
}

TEST(JsonSerializer, IntegersAndEnumsRejectValuesOutOfTheirRange) {
    // Cutting these to size would give plausible values: 4294967296 is 2^32 and would become 0 in
    // 32 bits, and 300 would become 44 in one byte.
    const char* bad[] = {R"({"byte":256})", R"({"byte":-1})", R"({"small":4294967296})", R"({"kind":300})",
                         R"({"small":1e10})"};
    for (const char* text : bad) {
        Everything e;
        EXPECT_THROW(JsonSerializer::ReadText(text, e), SerializationError) << text;
    }
    Everything e;
    // The end points of the ranges are accepted. So is 3.0 for an integer, as it has no fraction,
    // while 2.5 is refused in the test above.
    JsonSerializer::ReadText(R"({"small":-2147483648,"byte":255,"big":3.0,"kind":2})", e);
    EXPECT_EQ(e.small, INT32_MIN);
    EXPECT_EQ(e.byte, 255);
    EXPECT_EQ(e.big, 3);
    EXPECT_EQ(e.kind, Kind::Defence);
}

TEST(JsonSerializer, MalformedTextIsASerializationError) {
    SaveLike s = Sample();
    // The text breaks off after a colon. Callers need to catch only one error type, whether the
    // syntax or a value is wrong.
    EXPECT_THROW(JsonSerializer::ReadText(R"({"<SettingsData>k__BackingField":)", s), SerializationError);
    EXPECT_TRUE(s.settings.soundOff);
}

TEST(JsonSerializer, PolymorphicPointersCarryTheirTypeName) {
    Drawing d;
    auto circle = std::make_unique<Circle>();
    circle->label = "sun";
    circle->radius = 2.5f;
    d.main = std::move(circle);
    auto box = std::make_shared<Box>();
    box->size = {3.f, 4.f};
    // A null in a list is written as null and read back as an empty pointer, so the positions of
    // the other entries do not shift.
    d.others = {box, nullptr};

    std::string text = JsonSerializer::WriteText(d);
    EXPECT_EQ(text, R"({"main":{"type":"SerializationTestCircle","label":"sun","radius":2.5},)"
                    R"("others":[{"type":"SerializationTestBox","label":"","size":{"x":3.0,"y":4.0}},null]})");

    Drawing back;
    JsonSerializer::ReadText(text, back);
    // The cast succeeds only if the object was built as the type named in the text, not merely as
    // some Shape.
    auto* readCircle = dynamic_cast<Circle*>(back.main.get());
    ASSERT_NE(readCircle, nullptr);
    EXPECT_EQ(readCircle->radius, 2.5f);
    ASSERT_EQ(back.others.size(), 2u);
    ASSERT_NE(dynamic_cast<Box*>(back.others[0].get()), nullptr);
    EXPECT_EQ(back.others[1], nullptr);
}

TEST(JsonSerializer, APointerToTheSameKindIsOverwrittenInPlaceAndAnotherKindReplacesIt) {
    Drawing d;
    d.main = std::make_unique<Circle>();
    Shape* original = d.main.get();
    // No "type" is needed here because the pointer already holds an object, whose own type is
    // used. With an empty pointer the same text would be an error.
    JsonSerializer::ReadText(R"({"main":{"radius":7}})", d);
    EXPECT_EQ(d.main.get(), original);
    EXPECT_EQ(static_cast<Circle*>(d.main.get())->radius, 7.f);

    // The type differs from the Circle held so far, so a new Box takes its place.
    JsonSerializer::ReadText(R"({"main":{"type":"SerializationTestBox","label":"b"}})", d);
    ASSERT_NE(dynamic_cast<Box*>(d.main.get()), nullptr);
    EXPECT_EQ(d.main->label, "b");

    JsonSerializer::ReadText(R"({"main":null})", d);
    EXPECT_EQ(d.main, nullptr);
}

TEST(JsonSerializer, PolymorphicErrorsNameTheTypeKey) {
    struct Case {
        const char* json;
        const char* path;
        const char* problem;
    };
    // A wrong "type" value is reported at main.type, but a missing one at main, since there is no
    // such key to point to. Errors deeper inside a listed object carry the full path, as in
    // others[0].size.x.
    const Case cases[] = {
        {R"({"main":{"type":"Nope"}})", "main.type", "unknown type 'Nope'"},
        {R"({"main":{"label":"x"}})", "main", "\"type\""},
        {R"({"others":[{"type":"SerializationTestBox","size":{"x":"wide"}}]})", "others[0].size.x", "expected a number"},
        {R"({"main":{"type":5}})", "main.type", "expected a type name"},
    };
    for (const Case& c : cases) {
        Drawing d;
        try {
            JsonSerializer::ReadText(c.json, d);
            ADD_FAILURE() << c.json;
        } catch (const SerializationError& e) {
            EXPECT_EQ(e.Path(), c.path) << c.json;
            EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.Problem();
        }
        // Reading is all-or-nothing for pointers and lists too: no half-built shape is left
        // behind.
        EXPECT_EQ(d.main, nullptr);
        EXPECT_TRUE(d.others.empty());
    }
}

namespace {
struct WithHandle {
    Handle<GameObject> target;
    template <class V>
    void VisitFields(V& v) {
        v("target", target);
    }
};
}  // namespace

TEST(JsonSerializer, ObjectReferencesOutsideATreeAreAnError) {
    WithHandle w;
    // A path can only be looked up inside a tree of objects, and a plain read has none. Null needs
    // no lookup, so it is accepted and written back as null.
    EXPECT_THROW(JsonSerializer::ReadText(R"({"target":"Root/Child"})", w), SerializationError);
    JsonSerializer::ReadText(R"({"target":null})", w);
    EXPECT_EQ(JsonSerializer::WriteText(w), R"({"target":null})");
}
