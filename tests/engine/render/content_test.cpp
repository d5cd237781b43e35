/*
 * Builds render components the way a content template does, from a type name and JSON text, and
 * checks that the values arrive in the typed fields. Load finds the type in the registry, creates
 * the component, reads the JSON into it and attaches it to the game object. The test then casts
 * the result to the concrete class and compares its fields.
 */
#include <gtest/gtest.h>

#include "content/ComponentRegistry.h"
#include "render/EffectGraph.h"
#include "render/ParticleSystem.h"
#include "serialization/Json.h"
#include "RenderFixture.h"

using namespace Engine;
using namespace RenderTest;

namespace {
// The type must be registered, because the entry is used right after the expectation. The JSON is
// read twice, first with the flag false as a check and then with true to apply it, and the object
// takes over the component by move.
Component& Load(GameObject& go, const std::string& type, const std::string& fields) {
    const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
    EXPECT_NE(entry, nullptr) << type;
    auto component = entry->create();
    ReadOptions options;
    ReadState check(options, false), apply(options, true);
    entry->read(Json::parse(fields), *component, check);
    entry->read(Json::parse(fields), *component, apply);
    return go.AttachComponent(std::move(component));
}
}  // namespace

TEST(RenderContent, TemplatesAuthorSpritesTextsAndEffectsByFieldName) {
    Application app;
    GameObject* go = GameObject::Create("item");
    auto& sprite = dynamic_cast<ShapeRenderer&>(Load(*go, "ShapeRenderer", R"({
        "shape": 1, "size": {"x": 0.8, "y": 0.8}, "color": "#FFC83D", "outlineWidth": 0.04,
        "sortingOrder": 3, "details": [{"shape": 2, "offset": {"x": -0.15, "y": 0.1}, "size": {"x": 0.12, "y": 0.12},
        "color": "#1E2A3A"}]})"));
    // Enums are plain numbers in the JSON: 1 reads back as RoundedBox here, and 2 in the detail as
    // Circle.
    EXPECT_EQ(sprite.shape, SpriteShape::RoundedBox);
    EXPECT_EQ(sprite.sortingOrder, 3);
    EXPECT_EQ(sprite.color, Color::FromHex("#FFC83D"));
    ASSERT_EQ(sprite.details.size(), 1u);
    EXPECT_EQ(sprite.details[0].shape, SpriteShape::Circle);
    // Animation clips reach the colour through the colour-target interface.
    IColorTarget* target = go->GetComponent<IColorTarget>();
    ASSERT_NE(target, nullptr);
    target->SetColor(Color::White());
    EXPECT_EQ(sprite.color, Color::White());

    auto& ps = dynamic_cast<ParticleSystem&>(Load(*go, "ParticleSystem", R"({
        "looping": false, "startLifetime": {"min": 0.5, "max": 1.0}, "rateOverTime": 0,
        "bursts": [{"time": 0, "count": 12}], "shape": {"kind": 1, "radius": 0.3},
        "colorOverLifetime": {"keys": [{"time": 0, "color": "#FFFFFF"}, {"time": 1, "color": "#FFFFFF00"}]}})"));
    EXPECT_FALSE(ps.looping);
    EXPECT_EQ(ps.startLifetime.max, 1.f);
    ASSERT_EQ(ps.bursts.size(), 1u);
    // The JSON key is "shape" but the member is emitterShape, and 1 stands for Circle here.
    EXPECT_EQ(ps.emitterShape.kind, EmitterShapeKind::Circle);
    EXPECT_EQ(ps.colorOverLifetime.keys.size(), 2u);

    auto& fx = dynamic_cast<EffectGraph&>(Load(*go, "EffectGraph", R"({"ringBursts": [{"count": 8, "radius": 0.5}],
        "spawn": {"rate": 4}})"));
    ASSERT_EQ(fx.ringBursts.size(), 1u);
    EXPECT_EQ(fx.ringBursts[0].count, 8);
    EXPECT_EQ(fx.spawn.rate, 4.f);
    for (const char* type : {"Camera", "TextRenderer", "Light2D"}) EXPECT_NE(ComponentRegistry::Find(type), nullptr);
}
