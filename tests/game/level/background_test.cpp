/*
 * Loads a level with no enemy activity and runs its background scroll by hand through
 * MoveTiledSprite. A subscriber to MovementMessage stores the moving flag together with the sprite
 * size at that instant, so the tests can prove the order of message and size change. They also
 * follow the light, which dims at the start of a scroll and brightens after it, and check which
 * section is active for a given level. Tests must call Load first, because the background and
 * light exist only after it.
 */
#include "LevelFixture.h"

using namespace LevelTest;

namespace {

class Background : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // The single group waits 1000 s, so no enemy arrives while a scroll is being measured.
        world.waves->waves = {Wave(0.2f, 1.f, {{EnemyWaveType::Lvl1_Enemy_1, 1, 1000.f}}, false)};
        sub = world.bus.Broker<MovementMessage>().Subscribe([this](const MovementMessage& m) {
            moving.push_back(m.IsMoving);
            // The size is read inside the handler, so entry 0 is the size at the start message and
            // entry 1 the size at the end message.
            sizeHeard.push_back(Sprite().Size());
        });
    }
    Engine::ShapeRenderer& Sprite() { return *background->CurrentBackground()->tiledSprite; }

    std::vector<bool> moving;
    std::vector<Engine::Vector2> sizeHeard;
    Engine::Subscription sub;
};

}  // namespace

TEST_F(Background, AScrollAnnouncesItselfGrowsTheSpriteAndEndsOnTheExactSize) {
    Load();
    // A curve that overshoots: the size follows it, and still ends exactly at the end size.
    background->easeCurve = Engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.3f);
    Engine::Task<> scroll = background->MoveTiledSprite();
    // No frame has been stepped yet, so the start message must come from within the call itself.
    ASSERT_EQ(moving, (std::vector<bool>{true}));
    EXPECT_FLOAT_EQ(sizeHeard[0].x, 20.f) << "heard before the first size change";
    RunSeconds(1.5);
    // Halfway through a 3 s scroll the curve gives 0.5 * 1.3, applied to a growth of 1.5: 20 +
    // 0.975 = 20.975.
    EXPECT_NEAR(Sprite().Size().x, 20.f + 1.5f * 1.3f * 0.5f, 0.05f);
    EXPECT_NEAR(light->Intensity(), 0.4f, 1e-4f) << "dimmed over the first third";
    ASSERT_TRUE(RunUntil([&] { return scroll.IsDone(); }, 200));
    EXPECT_EQ(moving, (std::vector<bool>{true, false}));
    // The curve ends at 1.3, which alone would give 21.95; the end size is set exactly to 20 +
    // 1.5.
    EXPECT_FLOAT_EQ(sizeHeard[1].x, 21.5f);
    EXPECT_FLOAT_EQ(sizeHeard[1].y, 10.f);
    RunSeconds(1.05);
    EXPECT_NEAR(light->Intensity(), 1.f, 1e-4f) << "back over a third of the scroll after it";

    background->easeCurve = Engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    scroll = background->MoveTiledSprite();
    ASSERT_TRUE(RunUntil([&] { return scroll.IsDone(); }, 200));
    EXPECT_FLOAT_EQ(Sprite().Size().x, 23.f) << "each scroll starts where the last one ended";
}

TEST_F(Background, AScrollOfNoDurationStartsAndEndsInTheCall) {
    Load();
    background->duration = 0.f;
    Engine::Task<> scroll = background->MoveTiledSprite();
    EXPECT_TRUE(scroll.IsDone());
    EXPECT_EQ(moving, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(Sprite().Size().x, 20.f);
}

// Level 7 lies past the last section and -3 before the first, so they show the last and the first
// one.
TEST_F(Background, TheSectionShownIsTheLevelsClampedToTheAuthoredOnes) {
    struct Case {
        int level;
        int shown;
    } cases[] = {{1, 1}, {7, kBackgrounds - 1}, {-3, 0}};
    for (const Case& c : cases) {
        // The level must be set before Load, since the section is chosen while the level is built.
        world.gameData.PlayerProgressData().Level = c.level;
        Load();
        for (int i = 0; i < kBackgrounds; ++i)
            EXPECT_EQ(background->backgrounds[static_cast<size_t>(i)].model->ActiveSelf(), i == c.shown)
                << "level " << c.level << ", section " << i;
    }
}

TEST_F(Background, ANewScrollKillsTheLightTweenOfTheLastOne) {
    Load();
    background->duration = 0.6f;
    Engine::Task<> scroll = background->MoveTiledSprite();
    ASSERT_TRUE(RunUntil([&] { return scroll.IsDone(); }, 100));
    // Keeps a handle on the first scroll's tween, so it can still be asked after the second scroll
    // has started its own.
    const Engine::Tween brightening = background->LightTween();
    ASSERT_TRUE(brightening.IsActive());
    app.Step();
    scroll = background->MoveTiledSprite();
    EXPECT_FALSE(brightening.IsActive());
    float last = light->Intensity();
    for (int i = 0; i < 10; ++i) {
        app.Step();
        EXPECT_LE(light->Intensity(), last + 1e-6f) << "only the dimming tween drives the light";
        last = light->Intensity();
    }
    // Dimming takes a third of 0.6 s; with the ten frames above this is still before the scroll's
    // end, so the light rests at 0.4.
    RunSeconds(0.3);
    EXPECT_NEAR(light->Intensity(), 0.4f, 1e-4f);
}
