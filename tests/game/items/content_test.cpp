/*
 * Checks the authored item content: templates, pool sizes, opening waves and the level badge. One
 * test spawns each catalogue entry and compares its components, action and look with that entry,
 * while two others read just the scene JSON and the level records. The last follows a badge while
 * its item turns, falls and is moved. Expected and Actual both translate into Carries, so a kind
 * and the action found on its template can be compared directly. Tests that need live objects call
 * LoadLevel first.
 */
#include "ItemsFixture.h"

#include <map>
#include <set>

#include "Scripts/GamePlay/Behaviours/EffectorItem.h"
#include "Scripts/GamePlay/Behaviours/IEffectable.h"
#include "Scripts/GamePlay/Behaviours/UprightBadge.h"
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/ArmorAction.h"
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/CritChanceAction.h"
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/DamageAction.h"
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/HealthAction.h"
#include "Scripts/GamePlay/SO/ItemActions/BasicActions/MaxHealthAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/DynamiteAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/ElephantAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/JumpProjectileAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/LightningAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/LineProjectileAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/LobsterAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/OctopusLightiningAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/PigAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/SnakeAction.h"
#include "Scripts/GamePlay/SO/ItemActions/SkillActions/ThrowObjectAction.h"
#include "Scripts/GamePlay/SO/WaveData.h"
#include "render/ShapeRenderer.h"
#include "render/TextRenderer.h"
#include "serialization/Json.h"

using namespace ItemsTest;
using Gameplay::Behaviours::ItemType;

namespace {

// What a kind carries when the player collects it.
enum class Carries { Nothing, Base, Damage, Armor, Health, CritOrMaxHealth, Dynamite, Octopus, Throw, Line, Jump, Lightning,
               Lobster, Snake, Pig, Elephant };

// The default covers the kinds that carry the plain ItemAction. A kind given a new action type
// needs a case here, and the type needs a line in Actual, or the catalogue test fails for it.
Carries Expected(ItemType kind) {
    switch (kind) {
        case ItemType::Attack: return Carries::Damage;
        case ItemType::Defense: return Carries::Armor;
        case ItemType::Health: return Carries::Health;
        // Crit chance and max health share one value, so either action is accepted for this kind.
        case ItemType::Mizzard: return Carries::CritOrMaxHealth;
        case ItemType::Dynamite: return Carries::Dynamite;
        case ItemType::Octopus: return Carries::Octopus;
        case ItemType::Knife:
        case ItemType::Stick: return Carries::Throw;
        case ItemType::Duck:
        case ItemType::SwordFish: return Carries::Line;
        case ItemType::Frog: return Carries::Jump;
        case ItemType::Lightning: return Carries::Lightning;
        case ItemType::Lobster: return Carries::Lobster;
        case ItemType::Snake: return Carries::Snake;
        case ItemType::Pig: return Carries::Pig;
        case ItemType::Elephant: return Carries::Elephant;
        case ItemType::Emty:
        case ItemType::Adder:
        case ItemType::Multiplier: return Carries::Nothing;
        default: return Carries::Base;
    }
}

// The first matching cast decides, so a class derived from another listed one would have to be
// tested before its base.
Carries Actual(const Gameplay::SO::ItemAction* action) {
    if (!action) return Carries::Nothing;
    if (dynamic_cast<const Gameplay::SO::DamageAction*>(action)) return Carries::Damage;
    if (dynamic_cast<const Gameplay::SO::ArmorAction*>(action)) return Carries::Armor;
    if (dynamic_cast<const Gameplay::SO::HealthAction*>(action)) return Carries::Health;
    if (dynamic_cast<const Gameplay::SO::CritChanceAction*>(action) ||
        dynamic_cast<const Gameplay::SO::MaxHealthAction*>(action))
        return Carries::CritOrMaxHealth;
    namespace Skills = Gameplay::SO::ItemActions::SkillActions;
    if (dynamic_cast<const Skills::DynamiteAction*>(action)) return Carries::Dynamite;
    if (dynamic_cast<const Skills::OctopusLightiningAction*>(action)) return Carries::Octopus;
    if (dynamic_cast<const Skills::ThrowObjectAction*>(action)) return Carries::Throw;
    if (dynamic_cast<const Skills::LineProjectileAction*>(action)) return Carries::Line;
    if (dynamic_cast<const Skills::JumpProjectileAction*>(action)) return Carries::Jump;
    if (dynamic_cast<const Skills::LightningAction*>(action)) return Carries::Lightning;
    if (dynamic_cast<const Skills::LobsterAction*>(action)) return Carries::Lobster;
    if (dynamic_cast<const Skills::SnakeAction*>(action)) return Carries::Snake;
    if (dynamic_cast<const Skills::PigAction*>(action)) return Carries::Pig;
    if (dynamic_cast<const Skills::ElephantAction*>(action)) return Carries::Elephant;
    // The type is compared exactly because every action is also an ItemAction by inheritance. A
    // subclass not listed above therefore ends as Nothing and does not pass for the plain one.
    if (typeid(*action) == typeid(Gameplay::SO::ItemAction)) return Carries::Base;
    return Carries::Nothing;
}

}  // namespace

TEST_F(ItemsFixture, EveryKindAndLevelOfTheCatalogueHasATemplateOfItsOwnLook) {
    // One instance per template is enough, as each catalogue entry is spawned once. No frame runs
    // after loading, so the spawned items stay where they are put.
    LoadLevel(1);
    std::set<int> kinds;
    std::map<std::string, int> colours;  // body colour -> kind
    for (const auto& entry : catalogue->ItemHolderByTypes) {
        const int kind = static_cast<int>(entry.itemType);
        SCOPED_TRACE("kind " + std::to_string(kind));
        EXPECT_TRUE(kinds.insert(kind).second) << "one entry per kind";
        // Starts again at 0 for each kind: sizes must grow from level to level within a kind but
        // are not compared between kinds.
        float lastSize = 0.f;
        std::string kindColour;
        for (size_t level = 0; level < entry.items.size(); ++level) {
            const auto& info = entry.items[level];
            SCOPED_TRACE(info.prefab.AssetId());
            ASSERT_EQ(info.level, static_cast<int>(level)) << "levels run from 0 without gaps";
            Engine::GameObject* object = SpawnObject(info.prefab.AssetId(), {3.f * static_cast<float>(level), 20.f, 0.f});
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->Layer(), kItemLayer);
            auto* item = object->GetComponent<Gameplay::Behaviours::Item>();
            auto* effectable = object->GetComponent<Gameplay::Behaviours::IEffectable>();
            ASSERT_TRUE(item && effectable);
            EXPECT_EQ(item->ItemType(), entry.itemType);
            EXPECT_EQ(effectable->ItemType(), entry.itemType);
            // Emty reports level 0 whatever level its entry lists.
            EXPECT_EQ(effectable->ItemLevel(), entry.itemType == ItemType::Emty ? 0 : info.level);
            EXPECT_EQ(item->IsMergableItem(), entry.itemType != ItemType::Emty);
            EXPECT_NE(item->Body(), nullptr);
            EXPECT_NE(item->Collider(), nullptr);
            EXPECT_NE(item->hitParticle.Get(), nullptr);
            EXPECT_EQ(Actual(item->CollectedItemAction()), Expected(entry.itemType));
            if (auto* mergable = dynamic_cast<Gameplay::Behaviours::MergableItem*>(item)) {
                ASSERT_NE(mergable->levelText.Get(), nullptr);
                EXPECT_EQ(mergable->levelText->text, std::to_string(info.level + 1)) << "level 0 reads 1";
            }
            // Also decides the outline below: effectors are circles, the other kinds rounded
            // boxes.
            const bool effector = dynamic_cast<Gameplay::Behaviours::EffectorItem*>(item) != nullptr;
            EXPECT_EQ(effector, entry.itemType == ItemType::Adder || entry.itemType == ItemType::Multiplier);

            Engine::Transform* bodyArt = object->transform().Find("Body");
            ASSERT_NE(bodyArt, nullptr);
            auto* shape = bodyArt->gameObject().GetComponent<Engine::ShapeRenderer>();
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(shape->shape, effector ? Engine::SpriteShape::Circle : Engine::SpriteShape::RoundedBox);
            EXPECT_GT(shape->size.x, lastSize) << "a higher level is a little bigger";
            EXPECT_LT(shape->size.x, 1.f);
            lastSize = shape->size.x;
            // The icon may be a child named Icon or Value, or be drawn in the shape's details.
            // From level 1 up the details must be filled in either case, for the ring.
            const bool glyph = object->transform().Find("Icon") || object->transform().Find("Value");
            EXPECT_TRUE(glyph || !shape->details.empty()) << "an icon";
            if (level > 0) {
                EXPECT_FALSE(shape->details.empty()) << "a ring";
            }
            // Level 0 sets the colour that the higher levels of the kind then have to match.
            if (level == 0) kindColour = shape->color.ToHex();
            EXPECT_EQ(shape->color.ToHex(), kindColour) << "one colour per kind";
        }
        // emplace leaves an existing entry alone and returns it, so on a clash the message can
        // name the kind that had the colour first.
        auto [at, fresh] = colours.emplace(kindColour, kind);
        EXPECT_TRUE(fresh) << "colour " << kindColour << " is also kind " << at->second;
    }
    // Value 0 stands for no kind, hence the minus one. As the kinds are distinct and 0 is ruled
    // out below, a full count means none is missing.
    EXPECT_EQ(kinds.size(), static_cast<size_t>(Gameplay::Behaviours::ItemTypeCount - 1)) << "every kind but none";
    EXPECT_EQ(kinds.count(0), 0u);
}

// The level's pool is authored in the Gameplay scene: every template the catalogue lists needs a
// category there, and two instances at least.
TEST_F(ItemsFixture, TheGameplayPoolHoldsEveryItemTemplateTwiceAtLeast) {
    // The scene is read as JSON instead of being loaded, because the fixture refills the pool from
    // the catalogue when a level opens, and a check on that pool would say nothing about the
    // authored one.
    const Engine::Json scene = Engine::ParseJson(app.GetService<Engine::ContentService>().ReadFile("scenes/Gameplay.json"));
    std::map<std::string, int> amounts;
    // A std::function, since the lambda has to call itself for the children; a pool may sit at any
    // depth of the object tree.
    std::function<void(const Engine::Json&)> visit = [&](const Engine::Json& node) {
        // Every field of an ObjectPool is read as a list of categories, whatever its name, so a
        // field of another form would break this loop. Amounts for one template add up: two
        // categories of 1 count as 2. A missing amountToPool counts as 0.
        for (const auto& component : node.value("components", Engine::Json::array())) {
            if (component.value("type", "") != "ObjectPool") continue;
            for (const auto& [list, entries] : component.at("fields").items())
                for (const auto& category : entries) amounts[category.at("objectToPool")] += category.value("amountToPool", 0);
        }
        for (const auto& child : node.value("children", Engine::Json::array())) visit(child);
    };
    for (const auto& node : scene.at("objects")) visit(node);
    // A template the scene does not mention gets 0 from the map lookup and so fails, with its
    // asset id in the message.
    for (const auto& entry : catalogue->ItemHolderByTypes)
        for (const auto& info : entry.items) EXPECT_GE(amounts[info.prefab.AssetId()], 2) << info.prefab.AssetId();
}

TEST_F(ItemsFixture, EveryLevelBeginsWithAFieldOfItemsTheCatalogueHas) {
    // These are the authored level records, not the quiet wave SetUp builds for the fixture's own
    // level. The assertion on an empty list keeps the test from passing without checking anything.
    auto levels = Records().All<Gameplay::SO::WaveData>();
    ASSERT_FALSE(levels.empty());
    for (const auto& level : levels) {
        SCOPED_TRACE(level->Id());
        ASSERT_FALSE(level->waves.empty());
        // count adds up the pieces and kinds the different types. Six entries of 2 pieces in only
        // 3 types would reach 12 and still fail, as 4 types are needed.
        int count = 0;
        std::set<int> kinds;
        for (const auto& start : level->waves.front().StartItems) {
            EXPECT_NE(catalogue->GetItemPrefab(start.itemType, start.level), nullptr);
            count += start.count;
            kinds.insert(static_cast<int>(start.itemType));
        }
        EXPECT_GE(count, 12);
        EXPECT_GE(kinds.size(), 4u);
    }
}

// The level badge stays upright at its authored corner however the item turns or falls, and
// keeps doing so once the item has come to rest and been moved again.
TEST_F(ItemsFixture, TheLevelBadgeStaysUprightAtItsCornerWhateverTheItemDoes) {
    LoadLevel(1);
    Engine::GameObject* item = SpawnObject("items/Attack_0", {0.f, 4.f, 0.f});
    ASSERT_NE(item, nullptr);
    auto* badge = item->GetComponentInChildren<Gameplay::Behaviours::UprightBadge>();
    ASSERT_NE(badge, nullptr);
    Engine::Transform& b = badge->transform();
    // Read before the item is turned, as the offset the badge has to keep.
    const Engine::Vector3 authored = b.LocalPosition();
    // The offset is scaled with the item but not rotated. With an offset of (0.3, 0.3), scale 1
    // and the item turned by 90 degrees, an ordinary child would end at (-0.3, 0.3) from the item;
    // the badge must still be at (0.3, 0.3).
    auto expectPlaced = [&](const char* when) {
        SCOPED_TRACE(when);
        const Engine::Vector3 at = item->transform().Position();
        const Engine::Vector3 scale = item->transform().LossyScale();
        // DeltaAngle gives the shortest difference, so a rotation of 360 also counts as upright.
        EXPECT_NEAR(Engine::Mathf::DeltaAngle(b.Rotation(), 0.f), 0.f, 1e-3f);
        EXPECT_NEAR(b.Position().x, at.x + authored.x * scale.x, 1e-4f);
        EXPECT_NEAR(b.Position().y, at.y + authored.y * scale.y, 1e-4f);
    };
    item->transform().SetRotation(90.f);
    // A frame runs after each change made by code, so that the badge can be placed again before it
    // is checked.
    app.Step();
    expectPlaced("turned");
    RunSeconds(1.0);
    expectPlaced("falling");
    RunSeconds(4.0);
    expectPlaced("at rest");
    // A badge that had stopped correcting itself at rest would turn by -135 degrees along with its
    // item here and fail the last check.
    item->transform().SetPosition({1.f, 3.f, 0.f});
    item->transform().SetRotation(-135.f);
    app.Step();
    expectPlaced("moved by code");
}
