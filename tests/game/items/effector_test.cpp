/*
 * Checks the items that make copies of other items, the copies the controller makes, and the push
 * a touch gives to items. Each test loads a level, spawns items from templates and reads the
 * result from the live objects. The copy test compares counts of active instances from one frame
 * to the next, because a run hands out its copies over several frames. Execute, CloneItem and the
 * touch calls are made inside an OwnerScope for the active scene. Where a push is measured, the
 * velocity is read straight after the call, before a step can add gravity or contacts to it.
 */
#include "ItemsFixture.h"

#include <cmath>
#include <algorithm>
#include <map>

#include "Scripts/GamePlay/Behaviours/EffectorTypes/Adder.h"
#include "Scripts/GamePlay/Behaviours/EffectorTypes/Multiplier.h"
#include "Scripts/GamePlay/Behaviours/IEffectable.h"
#include "render/Camera.h"

using namespace ItemsTest;
using Gameplay::Behaviours::EffectorItem;
using Gameplay::Behaviours::IEffectable;
using Gameplay::Behaviours::EffectorTypes::Adder;
using Gameplay::Behaviours::EffectorTypes::Multiplier;
using Engine::Vector3;

namespace {

// Counts and the copy test look only at these templates, so a copy of a kind missing here would go
// unnoticed. A case that uses a new kind needs its template added.
const char* const kKinds[] = {"items/Attack_0", "items/Defense_0", "items/Emty_0", "items/Knife_0"};

class Effectors : public ItemsFixture {
protected:
    // Active instances per template, of the kinds the cases use.
    std::map<std::string, int> Counts() const {
        std::map<std::string, int> out;
        for (const char* kind : kKinds) out[kind] = ActiveCount(kind);
        return out;
    }
    // The templates whose count grew since `before`, each as often as it grew.
    std::vector<std::string> Grown(const std::map<std::string, int>& before) const {
        // A count that went from 2 to 4 yields its template twice, and one that fell yields
        // nothing. Within one call the templates come out in the map's key order, not in the order
        // of copying.
        std::vector<std::string> out;
        for (const auto& [kind, n] : Counts())
            for (int i = before.at(kind); i < n; ++i) out.push_back(kind);
        return out;
    }
};

}  // namespace

// The copies of one effector run: how many, of what, in which order, one frame apart.
TEST_F(Effectors, AddersAndMultipliersCopyTheItemsBesideThem) {
    struct Case {
        const char* effector;
        int value;  // 0: as authored
        std::vector<const char*> items;
        std::vector<std::vector<std::string>> copiesPerFrame;  // what each frame adds (unordered for the adder)
        bool anyOrder;
    };
    // In these rows an adder makes as many copies as its value, and a multiplier makes value minus
    // one per item: 3 over one knife gives two copies, 1 gives none. The authored rows expect what
    // a value of 2 would give. An empty list gives no copies. The "?" entries only fix the number
    // of frames, since either item may be picked.
    const Case cases[] = {
        {"items/Adder_0", 3, {"items/Attack_0"}, {{"items/Attack_0"}, {"items/Attack_0"}, {"items/Attack_0"}}, false},
        {"items/Adder_0", 0, {}, {}, false},
        {"items/Adder_0", 0, {"items/Knife_0", "items/Knife_0"}, {{"items/Knife_0"}, {"items/Knife_0"}}, false},
        {"items/Adder_0", 2, {"items/Attack_0", "items/Defense_0"}, {{"?"}, {"?"}}, true},
        {"items/Multiplier_0", 1, {"items/Attack_0", "items/Defense_0"}, {}, false},
        {"items/Multiplier_0", 0, {"items/Attack_0", "items/Defense_0", "items/Emty_0"},
         {{"items/Attack_0"}, {"items/Defense_0"}, {"items/Emty_0"}}, false},
        {"items/Multiplier_0", 3, {"items/Knife_0"}, {{"items/Knife_0"}, {"items/Knife_0"}}, false},
        {"items/Multiplier_0", 0, {}, {}, false},
    };
    LoadLevel();
    // Copies land on each other; this test counts copies, not merges.
    controller->SetMergable(false);
    const Vector3 spawn{0.f, 6.f, 0.f};
    float x = -25.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effector) + " value " + std::to_string(c.value) + " over " +
                     std::to_string(c.items.size()) + " items");
        auto* effector = Spawn<EffectorItem>(c.effector, {x, 0.5f, 0.f});
        ASSERT_NE(effector, nullptr);
        // Zero leaves the template's own value in place. Only one of the two casts can match the
        // spawned effector, so the other assignment is skipped.
        if (c.value > 0) {
            if (auto* adder = dynamic_cast<Adder*>(effector)) adder->value = c.value;
            if (auto* multiplier = dynamic_cast<Multiplier*>(effector)) multiplier->value = c.value;
        }
        std::vector<IEffectable*> list;
        for (const char* kind : c.items) {
            x += 1.f;
            list.push_back(SpawnObject(kind, {x, 0.5f, 0.f})->GetComponent<IEffectable>());
        }
        x += 3.f;
        app.Step();

        // The baseline is taken after the originals are active, so that they don't count as
        // growth.
        auto before = Counts();
        // Holds the originals first and then each copy already checked, so the position test below
        // meets every copy once, in the frame where it first shows up.
        std::vector<Engine::GameObject*> seen;
        for (const char* kind : kKinds)
            for (Engine::GameObject* object : Active(kind)) seen.push_back(object);
        Engine::Application::OwnerScope owner(app, &app.Scenes().ActiveScene());
        Engine::Task<> run = effector->Execute(list, spawn);
        std::vector<std::vector<std::string>> perFrame;
        // The first entry is recorded before any step, so the first copy has to be made inside the
        // Execute call itself. The run must also still be pending in the frame of its last copy,
        // or that copy is not recorded. The limit of 8 keeps a run that never ends from hanging
        // the test; the success check afterwards then fails.
        for (int frame = 0; frame < 8 && !run.IsDone(); ++frame) {
            perFrame.push_back(Grown(before));
            for (const char* kind : kKinds)
                for (Engine::GameObject* copy : Active(kind)) {
                    if (std::find(seen.begin(), seen.end(), copy) != seen.end()) continue;
                    seen.push_back(copy);
                    const Vector3 d = copy->transform().Position() - spawn;
                    EXPECT_NEAR(d.x, d.y, 1e-5f) << "the same value shifts x and y";
                    EXPECT_LE(std::abs(d.x), 0.1f + 1e-5f);
                }
            // Moving the baseline forward makes each entry hold one frame's copies instead of a
            // running total.
            before = Counts();
            app.Step();
        }
        // A run may stay pending for some frames after its last copy. Those empty entries at the
        // end are cut off below, while an empty frame between two copies stays and fails the
        // comparison.
        ASSERT_TRUE(run.IsSucceeded());
        while (!perFrame.empty() && perFrame.back().empty()) perFrame.pop_back();
        if (c.anyOrder) {
            ASSERT_EQ(perFrame.size(), c.copiesPerFrame.size());
            for (auto& added : perFrame) {
                ASSERT_EQ(added.size(), 1u);
                EXPECT_TRUE(added[0] == "items/Attack_0" || added[0] == "items/Defense_0") << added[0];
            }
        } else {
            EXPECT_EQ(perFrame, c.copiesPerFrame);
        }
        EXPECT_FALSE(effector->gameObject().ActiveSelf()) << "an effector goes back to the pool when it has run";
        // Puts originals and copies away, so the next case starts with none of these kinds active.
        for (const char* kind : kKinds)
            for (Engine::GameObject* object : Active(kind)) object->SetActive(false);
    }
}

TEST_F(Effectors, ACopyIsAFreshItemOfTheSameKindAndLevelFallingFromTheSpawnPoint) {
    LoadLevel();
    controller->SetMergable(false);
    IEffectable* empty = SpawnObject("items/Emty_0", {-5.f, 0.5f, 0.f})->GetComponent<IEffectable>();
    auto* octopus = Spawn("items/Octopus_0", {-3.f, 0.5f, 0.f});
    app.Step();
    EXPECT_EQ(empty->ItemType(), Gameplay::Behaviours::ItemType::Emty);
    EXPECT_EQ(empty->ItemLevel(), 0);
    {
        Engine::Application::OwnerScope owner(app, &app.Scenes().ActiveScene());
        controller->CloneItem(empty, {2.f, 6.f, 0.f});
        controller->CloneItem(octopus, {4.f, 6.f, 0.f});
    }
    // Original plus copy makes two. No step has run since the calls, so CloneItem must activate
    // the copy before it returns.
    ASSERT_EQ(ActiveCount("items/Emty_0"), 2);
    ASSERT_EQ(ActiveCount("items/Octopus_0"), 2);
    for (Engine::GameObject* copy : Active("items/Octopus_0")) {
        if (copy == &octopus->gameObject()) continue;
        auto* body = copy->GetComponent<Engine::Rigidbody2D>();
        // The push is an impulse, so the speed depends on the mass: a mass of 0.5 would give -0.1.
        // Gravity has had no step in which to add to it.
        EXPECT_NEAR(body->Velocity().y, -0.05f / body->Mass(), 1e-4f) << "a small push straight down";
        EXPECT_NEAR(body->Velocity().x, 0.f, 1e-6f);
        EXPECT_EQ(copy->GetComponent<Gameplay::Behaviours::MergableItem>()->ItemType(),
                  Gameplay::Behaviours::ItemType::Octopus);
    }
}

TEST_F(Effectors, TheLabelsShowTheValueAndTheLevel) {
    LoadLevel();
    auto* adder = Spawn<Adder>("items/Adder_0", {0.f, 0.5f, 0.f});
    auto* multiplier = Spawn<Multiplier>("items/Multiplier_0", {2.f, 0.5f, 0.f});
    ASSERT_TRUE(adder && multiplier);
    EXPECT_EQ(adder->text->text, "+" + std::to_string(adder->value));
    EXPECT_EQ(multiplier->text->text, "x" + std::to_string(multiplier->value));
    EXPECT_EQ(adder->ItemType(), Gameplay::Behaviours::ItemType::Adder);
    EXPECT_EQ(multiplier->ItemType(), Gameplay::Behaviours::ItemType::Multiplier);
    // The label counts from one, so the "_0" template shows 1.
    EXPECT_EQ(adder->levelText->text, "1");
    // A null hole must be accepted, and the body must use discrete collision detection afterwards.
    adder->PlaceHole(nullptr);
    EXPECT_EQ(adder->Body()->CollisionDetection(), Engine::CollisionDetectionMode2D::Discrete);
}

// The push of a touch: outward from the finger, only for items under it, none for an item whose
// centre lies exactly under the finger.
TEST_F(Effectors, ATouchPushesTheItemsUnderTheFingerOutwards) {
    struct Case {
        float offset;  // of the item's centre from the touch, along x
        int sign;      // of the push along x (0: none)
    };
    // With the radius of 0.5 set below, the offsets of 0.3 lie inside the touch on either side and
    // 1.5 lies outside it.
    const Case cases[] = {{0.3f, +1}, {-0.3f, -1}, {0.f, 0}, {1.5f, 0}};
    LoadLevel();
    controller->_forceRadius = 0.5f;
    controller->_force = 1.f;
    std::vector<Gameplay::Behaviours::MergableItem*> items;
    float x = -20.f;
    for (const Case& c : cases) {
        items.push_back(Spawn("items/Attack_2", {x + c.offset, 0.46f, 0.f}));
        x += 6.f;
    }
    // Lets the items come to rest, so that the velocity read before the push is steady.
    RunSeconds(1.0);
    x = -20.f;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("offset " + std::to_string(cases[i].offset));
        auto* body = items[i]->Body();
        const Vector3 at = items[i]->transform().Position();
        ASSERT_NEAR(at.x, x + cases[i].offset, 0.01f) << "settled where it was put";
        const float before = body->Velocity().x;
        Engine::Application::OwnerScope owner(app, &app.Scenes().ActiveScene());
        // The touch is placed at the item's own settled height, which leaves only a sideways
        // offset. The task is not awaited, so the push has to happen within the call.
        controller->AddForceAt({x, at.y, 0.f}, {x, at.y}).Forget();
        const float dv = body->Velocity().x - before;
        if (cases[i].sign == 0) {
            EXPECT_NEAR(dv, 0.f, 1e-5f);
        } else {
            // The distance doesn't scale the push: at 0.3 from the centre the full force applies,
            // and a force of 1 on a mass of 0.5 changes the speed by 2.
            EXPECT_NEAR(dv, cases[i].sign * controller->_force / body->Mass(), 1e-3f);
        }
        x += 6.f;
    }
}

TEST_F(Effectors, ATouchStartIsTurnedIntoTheWorldPointUnderTheFinger) {
    LoadLevel();
    Engine::GameObject* cameraObject = app.Scenes().ActiveScene().CreateObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition({0.f, 0.f, -10.f});
    auto& camera = cameraObject->AddComponent<Engine::Camera>();
    camera.orthographicSize = 9.f;
    controller->_forceRadius = 0.5f;
    controller->_force = 1.f;
    auto* item = Spawn("items/Frog_0", {2.3f, 0.4f, 0.f});
    RunSeconds(1.0);
    // The controller gets only screen coordinates and must turn them back into the world point
    // itself. That point is x 2, which is 0.3 to the left of the item at 2.3 and within the radius
    // of 0.5.
    const Vector3 touch = camera.WorldToScreenPoint({2.f, item->transform().Position().y, 0.f});
    Engine::Application::OwnerScope owner(app, &app.Scenes().ActiveScene());
    controller->OnTouchStart({touch.x, touch.y});
    EXPECT_GT(item->Body()->Velocity().x, 0.5f) << "pushed away from the finger, to the right";
}
