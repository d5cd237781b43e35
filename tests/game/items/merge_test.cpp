/*
 * Checks how touching items of one kind and level become one item of the next level. Contacts put
 * requests into the controller's queue, and the queue runs one merge at a time. The tests place
 * pairs so that they touch, let time pass, and then read the active counts per template and the
 * controller's counters. What lasts only a few physics steps, such as the start of a merge or the
 * length of the queue, is recorded by a hook that runs after each step's contacts. Item pointers
 * are still read after a merge, because the halves are deactivated and not destroyed.
 */
#include "ItemsFixture.h"

#include <cmath>

#include "Scripts/GamePlay/SO/ItemHolderByType.h"

using namespace ItemsTest;
using Gameplay::Behaviours::MergableItem;
using Engine::Vector3;

namespace {

// Watches the items after every physics step's contacts: when each started merging and when it
// went back to the pool, in physics steps since the watch began.
class Watch {
public:
    struct Track {
        MergableItem* item = nullptr;
        // Step numbers start at 1, and -1 means it has not happened. Only the first occurrence is
        // kept, and positionAtStart means nothing while mergingAt is -1.
        int mergingAt = -1, goneAt = -1;
        Vector3 positionAtStart{};
    };

    Watch(Engine::Application& app, std::vector<MergableItem*> items, std::function<void(int)> each = {})
        : _app(app), _each(std::move(each)) {
        for (MergableItem* item : items) {
            Track t;
            t.item = item;
            tracks.push_back(t);
        }
        // The hook keeps a pointer to this object, so a Watch must stay where it was built and
        // must not be copied or moved.
        _hook = app.AddHook(Engine::FramePhase::PhysicsContacts, [this] { Observe(); }, 1000);
    }
    // Without this the application would go on calling Observe on a destroyed object, for instance
    // when the fixture steps or shuts down after the test body.
    ~Watch() { _hook.Dispose(); }

    std::vector<Track> tracks;
    int steps = 0;

private:
    void Observe() {
        // Counted before the tracks are examined, so everything seen in one pass carries the same
        // number. The callback runs last and finds the tracks up to date.
        ++steps;
        for (Track& t : tracks) {
            if (t.mergingAt < 0 && t.item->IsMerging()) {
                t.mergingAt = steps;
                t.positionAtStart = t.item->transform().Position();
            }
            if (t.goneAt < 0 && !t.item->gameObject().ActiveSelf()) t.goneAt = steps;
        }
        if (_each) _each(steps);
    }

    Engine::Application& _app;
    std::function<void(int)> _each;
    Engine::Subscription _hook;
};

// Measures in the plane only; z is ignored.
float Distance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

TEST_F(ItemsFixture, AnEqualPairMergesOnceIntoOneItemOfTheNextLevelAtItsMidpoint) {
    LoadLevel();
    MergableItem* a = Spawn("items/Attack_0", {0.f, 0.4f, 0.f});
    MergableItem* b = Spawn("items/Attack_0", {0.2f, 2.f, 0.f});
    size_t queuedAtStart = 0;
    float scaleAtBirth = -1.f;
    // Both values are gone again soon: the queue empties and the result grows. They are therefore
    // caught in the first step that shows them and not overwritten later.
    Watch watch(app, {a, b}, [&](int) {
        if (a->IsMerging() && queuedAtStart == 0) queuedAtStart = controller->PendingMergeCount();
        if (scaleAtBirth < 0.f && ActiveCount("items/Attack_1") == 1)
            scaleAtBirth = Active("items/Attack_1").front()->transform().LocalScale().x;
    });
    ASSERT_TRUE(RunUntil([&] { return ActiveCount("items/Attack_1") == 1; }, 3.0));
    EXPECT_EQ(queuedAtStart, 2u) << "each side of the contact asks once";
    EXPECT_EQ(ActiveCount("items/Attack_0"), 0);
    Engine::GameObject* merged = Active("items/Attack_1").front();
    EXPECT_NEAR(scaleAtBirth, 0.05f, 1e-4f) << "the result starts small";
    EXPECT_EQ(merged->transform().Position().z, 0.f);
    // The midpoint uses the places where the halves were when their merge began, not where they
    // were spawned, since the upper one has fallen in the meantime.
    const Vector3 mid = (watch.tracks[0].positionAtStart + watch.tracks[1].positionAtStart) * 0.5f;
    EXPECT_LT(Distance(merged->transform().Position(), mid), 0.05f)
        << "at (" << merged->transform().Position().x << ", " << merged->transform().Position().y << "), midpoint ("
        << mid.x << ", " << mid.y << ")";
    // Five steps for 0.1 s means a physics step of 0.02 s. A different step length changes this
    // number.
    EXPECT_EQ(watch.tracks[0].goneAt - watch.tracks[0].mergingAt, 5) << "a 0.1 s approach on the physics clock";
    auto* result = merged->GetComponent<MergableItem>();
    EXPECT_EQ(result->ItemLevel(), 1);
    EXPECT_FALSE(result->IsMerging());

    // The pair queued two requests but may merge only once. The extra time lets the second request
    // take its turn, so a double merge would show up in the counts below.
    RunSeconds(1.5);
    EXPECT_EQ(ActiveCount("items/Attack_1"), 1);
    EXPECT_EQ(ActiveCount("items/Attack_2"), 0);
    EXPECT_EQ(controller->MergesDone(), 1);
    EXPECT_EQ(controller->PendingMergeCount(), 0u);
    EXPECT_FALSE(controller->IsRunnerActive());
    EXPECT_NEAR(merged->transform().LocalScale().x, 1.f, 1e-3f) << "grown and wobbled back to full size";
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST_F(ItemsFixture, ATrioMergesIntoOnePlusOneAndPairsMergeOneAtATimeAStepApart) {
    LoadLevel();
    // Side by side on the floor, touching from the first step.
    MergableItem* a = Spawn("items/Defense_0", {-0.8f, 0.4f, 0.f});
    MergableItem* b = Spawn("items/Defense_0", {0.f, 0.4f, 0.f});
    MergableItem* c = Spawn("items/Defense_0", {0.8f, 0.4f, 0.f});
    // A second pair far away, asking in the same step.
    MergableItem* d = Spawn("items/Health_0", {10.f, 0.4f, 0.f});
    MergableItem* e = Spawn("items/Health_0", {10.8f, 0.4f, 0.f});
    // The order of this list matters, as the checks below pick tracks by index: 0 to 2 are the
    // Defense items, 3 and 4 the Health pair.
    Watch watch(app, {a, b, c, d, e});
    RunSeconds(2.0);

    EXPECT_EQ(ActiveCount("items/Defense_1"), 1);
    EXPECT_EQ(ActiveCount("items/Defense_0"), 1) << "the third item stays where it is";
    EXPECT_EQ(ActiveCount("items/Health_1"), 1);
    EXPECT_EQ(controller->MergesDone(), 2);

    int merging = 0;
    for (auto& t : watch.tracks) merging += t.mergingAt >= 0 ? 1 : 0;
    EXPECT_EQ(merging, 4) << "two halves per merge, the third Defense item never starts";
    // The middle item touches both neighbours, and either may become its partner. If the left one
    // never started, the middle one did, so one of these two tracks always belongs to the Defense
    // merge.
    const auto& first = watch.tracks[0].mergingAt >= 0 ? watch.tracks[0] : watch.tracks[1];
    const auto& health = watch.tracks[3];
    ASSERT_GE(first.mergingAt, 0);
    ASSERT_GE(health.mergingAt, 0);
    // Which pair goes first is left open; only the gap between them is checked. If the earlier
    // merge ends in step 8, the later one may start in step 9 at the soonest.
    const auto& earlier = first.mergingAt < health.mergingAt ? first : health;
    const auto& later = first.mergingAt < health.mergingAt ? health : first;
    EXPECT_GE(later.mergingAt, earlier.goneAt + 1) << "the next merge starts a physics step after the last one ended";
    EXPECT_EQ(watch.tracks[3].mergingAt, watch.tracks[4].mergingAt) << "both halves start together";
}

TEST_F(ItemsFixture, ItemsMergeOnlyWithTheirOwnKindAndLevel) {
    struct Case {
        const char* first;
        const char* second;
        bool merges;
    };
    const Case cases[] = {
        {"items/Attack_0", "items/Attack_1", false},
        {"items/Octopus_0", "items/Snake_0", false},   // one item class, kinds apart
        {"items/Attack_0", "items/Defense_0", false},
        {"items/Attack_2", "items/Attack_2", false},   // the highest level of its kind
        {"items/Adder_0", "items/Adder_0", false},     // an effector kind with one level
        {"items/Emty_0", "items/Emty_0", false},       // never mergeable
        {"items/Octopus_0", "items/Octopus_0", false}, // one level only
        {"items/Duck_0", "items/Duck_0", true},
        {"items/Adder_0", "items/Multiplier_0", false},
    };
    LoadLevel();
    float x = -20.f;
    for (const Case& c : cases) {
        // Side by side on the floor: touching from the first step.
        Spawn(c.first, {x, 0.4f, 0.f});
        Spawn(c.second, {x + 0.8f, 0.4f, 0.f});
        // The pairs stand 4 apart, so no item touches one from another row.
        x += 4.f;
    }
    RunSeconds(2.0);
    x = -20.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " on " + c.second);
        int near = 0;
        // Goes through the whole pool instead of asking for one template, so the result of a wrong
        // merge is counted whatever its kind. The range of 1.8 takes in the partner at 0.8 and a
        // result halfway between, but not the neighbouring pairs, whose nearest items are at least
        // 3.2 away.
        for (const auto& category : pool->pooledObjectsList)
            for (Engine::GameObject* object : category)
                if (object->ActiveSelf() && std::abs(object->transform().Position().x - x) < 1.8f) ++near;
        EXPECT_EQ(near, c.merges ? 1 : 2);
        x += 4.f;
    }
    EXPECT_EQ(controller->MergesDone(), 1);
    EXPECT_EQ(ActiveCount("items/Duck_1"), 1);
}

TEST_F(ItemsFixture, AMaximumLevelPairNeverEntersTheQueue) {
    LoadLevel();
    MergableItem* a = Spawn("items/Health_2", {0.f, 0.5f, 0.f});
    MergableItem* b = Spawn("items/Health_2", {0.1f, 2.f, 0.f});
    // Keeps the highest length seen after any step, since a request that came and went would leave
    // no trace at the end.
    size_t mostQueued = 0;
    Watch watch(app, {a, b}, [&](int) { mostQueued = std::max(mostQueued, controller->PendingMergeCount()); });
    RunSeconds(1.5);
    // Shows that the queue stayed empty because of the level and not because the items missed each
    // other.
    EXPECT_TRUE(a->IsTouching(b)) << "they do touch";
    EXPECT_EQ(mostQueued, 0u);
    EXPECT_EQ(ActiveCount("items/Health_2"), 2);
    EXPECT_FALSE(a->IsMerging());
}

TEST_F(ItemsFixture, APairPushedApartBeforeItsTurnIsDropped) {
    LoadLevel();
    MergableItem* a = Spawn("items/Knife_0", {0.f, 0.4f, 0.f});
    MergableItem* b = Spawn("items/Knife_0", {0.8f, 0.4f, 0.f});
    // Merging is held back, so the requests wait while the pair is taken apart.
    controller->SetMergable(false);
    app.RunFrames(3);
    // Requests are still queued while merging is switched off; they just wait. Without this check
    // the test could pass with nothing in the queue.
    ASSERT_GE(controller->PendingMergeCount(), 2u);
    b->transform().SetPosition({5.f, 0.4f, 0.f});
    // The contact ends only once physics has run with the new position, so merging must not be
    // switched on before that.
    app.RunFrames(3);
    ASSERT_FALSE(a->IsTouching(b));
    controller->SetMergable(true);
    RunSeconds(1.0);
    EXPECT_EQ(controller->PendingMergeCount(), 0u);
    EXPECT_EQ(ActiveCount("items/Knife_0"), 2);
    EXPECT_EQ(ActiveCount("items/Knife_1"), 0);
}

// A held item merges like a loose one and lets go of its hold on the way.
TEST_F(ItemsFixture, AHeldItemMergesAndLetsGoOfItsHold) {
    LoadLevel();
    Spawn("items/Stick_0", {0.f, 0.4f, 0.f});
    MergableItem* b = Spawn("items/Stick_0", {0.8f, 0.4f, 0.f});
    // Only one of the two is held, which makes this a mixed pair of a held and a loose item.
    b->SetIsCollected(true);
    RunSeconds(1.0);
    EXPECT_EQ(ActiveCount("items/Stick_0"), 0);
    EXPECT_EQ(ActiveCount("items/Stick_1"), 1);
    // The item is back in the pool by now. A hold left set would go along with the instance to its
    // next use.
    EXPECT_FALSE(b->IsCollected());
}

// The faults the queue must survive: a gap in the catalogue (looked up before the halves go, so
// they stay) and a pool that has no instance left (the halves are gone by then).
TEST_F(ItemsFixture, AFailedMergeIsLoggedAndTheQueueGoesOnWithTheNext) {
    struct Case {
        const char* name;
        bool keepsHalves;
    };
    for (const Case& c : {Case{"gap in the catalogue", true}, Case{"pool exhausted", false}}) {
        SCOPED_TRACE(c.name);
        // The two faults differ in when they strike, so one flag selects both the setup and the
        // expected state of the halves.
        const bool gap = c.keepsHalves;
        if (gap) {
            // A copy of the catalogue whose Lightning kind lists levels 0 and 2 but not 1.
            auto holed = std::make_shared<Gameplay::SO::ItemHolder>(*catalogue);
            for (auto& kind : holed->ItemHolderByTypes)
                if (kind.itemType == Gameplay::Behaviours::ItemType::Lightning) {
                    kind.items[1].level = 2;
                }
            // Has to be set before LoadLevel for the level to play with the changed catalogue.
            catalogue = holed;
        }
        LoadLevel(4, true, [gap](Game::Reusable::ObjectPool& p) {
            if (gap) return;
            for (auto& category : p.itemsToPool)
                if (category.objectToPool.AssetId() == "items/Lightning_1") {
                    // Two instances and no growth: the two spawned after loading use up the
                    // category, leaving none for the result of the merge.
                    category.amountToPool = 2;
                    category.shouldExpand = false;
                }
        });
        if (!gap) {
            // Both instances of the next level are in use elsewhere.
            Spawn("items/Lightning_1", {-20.f, 0.5f, 0.f});
            // Placed 2 apart so that they don't touch. A merge between them would free the
            // instances that are meant to stay in use.
            Spawn("items/Lightning_1", {-18.f, 0.5f, 0.f});
        }
        log.Clear();
        MergableItem* a = Spawn("items/Lightning_0", {0.f, 0.4f, 0.f});
        MergableItem* b = Spawn("items/Lightning_0", {0.8f, 0.4f, 0.f});
        // Gives the Lightning pair time to ask first, so the Dynamite pair comes behind the
        // failing merge in the queue.
        app.RunFrames(2);
        MergableItem* d = Spawn("items/Dynamite_0", {10.f, 0.4f, 0.f});
        Spawn("items/Dynamite_0", {10.8f, 0.4f, 0.f});
        RunSeconds(2.0);

        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "ItemController: a merge failed"));
        // Each side of the contact has its own request. With the gap both find the halves and
        // fail, giving 2. With the exhausted pool the first uses up the halves and the second is
        // dropped without counting as a failure, giving 1.
        EXPECT_EQ(controller->MergesFailed(), gap ? 2 : 1)
            << (gap ? "both requests of the pair fail, the halves being still there" : "the second finds the halves gone");
        EXPECT_EQ(ActiveCount("items/Dynamite_1"), 1) << "the next merge still runs";
        EXPECT_FALSE(d->gameObject().ActiveSelf());
        EXPECT_FALSE(controller->IsRunnerActive());
        EXPECT_EQ(a->gameObject().ActiveSelf(), c.keepsHalves);
        EXPECT_EQ(b->gameObject().ActiveSelf(), c.keepsHalves);
        if (c.keepsHalves) {
            // Halves that stay must be released from the merging state as well, or they would be
            // stuck in it.
            EXPECT_FALSE(a->IsMerging());
        }

        // And merging goes on for the rest of the level.
        Spawn("items/Knife_0", {20.f, 0.4f, 0.f});
        Spawn("items/Knife_0", {20.8f, 0.4f, 0.f});
        RunSeconds(1.0);
        EXPECT_EQ(ActiveCount("items/Knife_1"), 1);
        // Brings back the full catalogue for the next pass. With the gap still there, the pool
        // case would fail at the lookup and keep its halves.
        catalogue = Records().Get<Gameplay::SO::ItemHolder>("ItemHolder");
    }
}
