#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "Scripts/GamePlay/Behaviours/EffectorItem.h"
#include "Scripts/GamePlay/Behaviours/MergableItem.h"
#include "core/Random.h"
#include "game/grab/GrabFixture.h"
#include "physics/Rigidbody2D.h"

namespace {

struct CatchCase {
    float x;
    uint64_t seed;
};
void PrintTo(const CatchCase& c, std::ostream* os) { *os << "x " << c.x << ", seed " << c.seed; }

class CatchYield : public GrabFixture, public ::testing::WithParamInterface<CatchCase> {
protected:
    std::vector<Engine::Rigidbody2D*> PileBodies() {
        std::vector<Engine::Rigidbody2D*> out;
        for (auto* item : scene->FindComponents<Gameplay::Behaviours::MergableItem>(false))
            if (auto* body = item->gameObject().GetComponent<Engine::Rigidbody2D>()) out.push_back(body);
        return out;
    }
    // Half a second with every item in play and none moving, or 6 s at the most.
    void LetThePileSettle() {
        int still = 0;
        RunUntil([&] {
            bool now = true;
            for (Engine::Rigidbody2D* body : PileBodies()) {
                const Engine::Vector2 v = body->Velocity();
                if (!body->Simulated() || std::sqrt(v.x * v.x + v.y * v.y) > 0.05f) now = false;
            }
            still = now ? still + 1 : 0;
            return still >= 30;
        }, 60 * 6);
    }
    std::vector<const void*> InHole() {
        std::vector<const void*> out(hole->EffectableItems().begin(), hole->EffectableItems().end());
        for (auto* effector : hole->EffectorItems()) out.push_back(effector);
        return out;
    }
};

}  // namespace

// A catch over a resting first-level pile brings something over the hole: the drag takes the
// claw to x, the finger holds until it is there and lifts; what the hole holds when it runs,
// less what had spilled into it before, came with the claw.
TEST_P(CatchYield, ACatchOverTheRestingPileBringsItemsOverTheHole) {
    Engine::Random::Seed(GetParam().seed);
    BootWithViews(0);
    ASSERT_TRUE(WaitReady());
    LetThePileSettle();

    // A kill's perk offer switches the finger off and takes the press; RunUntil picks the perk,
    // and the drag is made again.
    auto* carriage = claws->clawData.horizontalMovementData.horizontalRb.Get();
    std::vector<const void*> before;
    for (int attempt = 0; attempt < 3 && !claws->IsCatching(); ++attempt) {
        ASSERT_TRUE(RunUntil([&] { return input->IsActive(); }, 600));
        const float from = 270.f, to = from + PixelsFor(GetParam().x - TargetX());
        Down(from);
        Move(to);
        RunUntil([&] { return !input->IsActive() || std::fabs(carriage->Position().x - TargetX()) < 0.01f; }, 90);
        before = InHole();
        Up(to);
    }
    ASSERT_TRUE(claws->IsCatching());

    ASSERT_TRUE(RunUntil([&] { return hole->IsExecution(); }, 60 * 20));
    int brought = 0;
    for (const void* item : InHole())
        if (std::find(before.begin(), before.end(), item) == before.end()) ++brought;
    EXPECT_GE(brought, 1) << "at x " << GetParam().x;
    EXPECT_LE(brought, 3) << "at x " << GetParam().x;
}

INSTANTIATE_TEST_SUITE_P(AcrossThePile, CatchYield,
                         ::testing::Values(CatchCase{-1.5f, 1}, CatchCase{-0.75f, 1}, CatchCase{0.f, 1},
                                           CatchCase{0.75f, 1}, CatchCase{1.5f, 1},
                                           CatchCase{3.9f, 2}));
