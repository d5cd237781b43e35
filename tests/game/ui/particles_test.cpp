/*
 * Checks how particle elements borrow a camera, a render texture, an effect and a world slot from
 * one manager, and how these come back. An element is loaded hidden and injected with the manager;
 * showing it gives it a layout, and that makes it ask for its effect. Elements that are not
 * single-use share one effect per type, kept until its last user hides, while each single-use
 * element gets a burst that returns its resources when its time is up. The tests read the pools'
 * created and free counts to tell reuse from new creation, so each starts from a fresh manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Quoril/UIParticle/UIParticleManager.h"
#include "Quoril/UIParticle/UIParticleState.h"
#include "Quoril/UIParticle/UIParticleVisualElement.h"
#include "UiControlsFixture.h"
#include "content/ContentService.h"
#include "core/GameObject.h"
#include "core/Scene.h"
#include "render/Camera.h"
#include "render/EffectGraph.h"
#include "render/ParticleSystem.h"
#include "render/RenderService.h"
#include "render/RenderTexture.h"
#include "ui/UIDocument.h"

namespace UiControlsTest {
namespace {

using Quoril::UIParticle::ParticleType;
using Quoril::UIParticle::UIParticleManager;
using Quoril::UIParticle::UIParticleVisualElement;
using namespace Engine::UI;

// The shipped particle manager, kept across scene loads as the root scope keeps it, and
// particle elements in the test panel that it is injected into.
class UiParticlesTest : public UiControlsFixture {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use the
    // manager without checking it again.
    void SetUp() override {
        Engine::GameObject* object =
            app.GetService<Engine::ContentService>().Instantiate(std::string("ui/UIParticleManager"));
        ASSERT_NE(object, nullptr);
        Engine::GameObject::DontDestroyOnLoad(object);
        manager = object->GetComponent<UIParticleManager>();
        ASSERT_NE(manager, nullptr);
    }

    // An injected element of the type, 300 x 300 at the panel's corner whatever else shows (so
    // that only its own changes move it), hidden until shown.
    UIParticleVisualElement& AddElement(const std::string& name, const char* type, bool singleUse) {
        // The attribute name starts with a dotless i (U+0131), written as an escape. A plain i
        // would make it a different attribute.
        Load("<UIParticleVisualElement name=\"" + name + "\" type=\"" + type + "\" \u0131s-single-usage=\"" +
             (singleUse ? "true" : "false") + "\" style=\"position: absolute; width: 300px; height: 300px; display: none\"/>");
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions that return void.
        auto* e = Root().Q<UIParticleVisualElement>(name);
        EXPECT_NE(e, nullptr);
        e->InjectDependency(*manager);
        return *e;
    }
    // Steps the UI after the change, so the element has reacted to its new layout by the time this
    // returns.
    void Show(VisualElement& e, bool shown = true) {
        e.Style().SetDisplay(shown ? Display::Flex : Display::None);
        Frames();
    }
    // Turns seconds into frames at 60 per second. Adding 0.5 rounds to the nearest frame instead
    // of cutting off: 1.4 s gives 84.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
    // Reads the resolved style, which is what the element really displays. The tests compare it
    // with ShownTexture(), the element's own record.
    static Engine::RenderTexture* Background(const VisualElement& e) {
        return e.ResolvedStyle().backgroundImage.texture.Get();
    }
    // Slots stay in the list after use and are only marked free, so "all returned" means this
    // equals the size of the list.
    size_t FreeSlots() const {
        const auto& slots = manager->Positions().Slots();
        return static_cast<size_t>(std::count_if(slots.begin(), slots.end(), [](auto& s) { return !s.isFull; }));
    }

    UIParticleManager* manager = nullptr;
};

TEST_F(UiParticlesTest, OneSharedEffectServesEveryElementOfItsTypeUntilTheLastHides) {
    std::vector<UIParticleVisualElement*> elements;
    for (const char* name : {"a", "b", "c"}) elements.push_back(&AddElement(name, "Sparks", false));
    for (auto* e : elements) Show(*e);

    const auto* shared = manager->SharedEffect(ParticleType::Sparks);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Usages().size(), 3u);
    Engine::RenderTexture* texture = shared->ActiveRenderTexture;
    ASSERT_NE(texture, nullptr);
    for (auto* e : elements) {
        EXPECT_EQ(e->ShownTexture(), texture);
        EXPECT_EQ(Background(*e), texture) << "shown as the element's background";
    }
    EXPECT_EQ(manager->Cameras().CreatedCount(), 1u);
    EXPECT_EQ(manager->Textures().CreatedCount(), 1u);
    EXPECT_EQ(manager->Particles().CreatedCount(), 1u);
    EXPECT_EQ(manager->Positions().Slots().size(), 1u);

    // Going from 300 to 320 changes the layout of an element already on show, which it takes as
    // another appearance. Usages are held by id, so the count must stay at 3.
    elements[0]->Style().SetWidth(Length::Px(320.f));
    Frames();
    EXPECT_EQ(shared->Usages().size(), 3u) << "a second appearance adds no second id";

    // Cleared so that the messages found below come from these hides and not from the shows before
    // them.
    log.Clear();
    Show(*elements[0], false);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Remain Count 2 "));
    Show(*elements[1], false);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Remain Count 1 "));
    EXPECT_EQ(Background(*elements[0]), nullptr);
    EXPECT_EQ(manager->SharedEffect(ParticleType::Sparks), shared) << "still running for the third";
    EXPECT_TRUE(shared->ActiveCamera->gameObject().ActiveSelf());

    // Taken before the last hide: afterwards the manager no longer offers the shared effect, and
    // the test still has to look at the camera and effect that went back to their pools.
    Engine::Camera* camera = shared->ActiveCamera;
    Engine::EffectGraph* effect = shared->ActiveParticle;
    Show(*elements[2], false);
    EXPECT_EQ(manager->SharedEffect(ParticleType::Sparks), nullptr);
    EXPECT_FALSE(camera->gameObject().ActiveSelf());
    EXPECT_FALSE(effect->gameObject().ActiveInHierarchy());
    EXPECT_FALSE(texture->IsCreated()) << "a free texture holds no pixels";
    EXPECT_EQ(manager->Textures().FreeCount(), 1u);
    EXPECT_EQ(FreeSlots(), 1u);
    EXPECT_EQ(elements[2]->ShownTexture(), nullptr);

    // Showing again after everything was released must draw on the pools: the same texture pointer
    // comes back, and the created counts stay at 1.
    Show(*elements[1]);
    EXPECT_EQ(manager->SharedEffect(ParticleType::Sparks)->ActiveRenderTexture, texture) << "reused, not made";
    EXPECT_EQ(manager->Cameras().CreatedCount(), 1u);
    EXPECT_EQ(manager->Particles().CreatedCount(), 1u);
}

// Follows one texture through two owners: the burst that ends while its element is still visible,
// then a shared effect of another type. The old element must drop the picture on its own, since no
// hide tells it to.
TEST_F(UiParticlesTest, ABurstsElementLetsGoOfThePictureWhenTheBurstReturnsIt) {
    auto& pick = AddElement("pick", "PerkSelectionParticle", true);
    Show(pick);
    const auto* burst = manager->RegisteredBurst(ParticleType::PerkSelectionParticle);
    ASSERT_NE(burst, nullptr);
    Engine::RenderTexture* texture = burst->ActiveRenderTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 512);
    EXPECT_EQ(Background(pick), texture);

    // Paused, the burst keeps everything.
    Engine::Time::SetTimeScale(0.f);
    Seconds(3.f);
    EXPECT_EQ(Background(pick), texture);
    Engine::Time::SetTimeScale(1.f);
    // 1.1 s stays just short of the 1.2 s duration; the further 0.2 s below brings the total to
    // 1.3 s and past it.
    Seconds(1.1f);
    EXPECT_EQ(Background(pick), texture) << "the burst lasts its duration (1.2 s)";
    Seconds(0.2f);
    EXPECT_EQ(pick.ShownTexture(), nullptr);
    EXPECT_EQ(Background(pick), nullptr) << "still laid out, but its burst gave the texture back";
    EXPECT_EQ(manager->RegisteredBurst(ParticleType::PerkSelectionParticle), nullptr) << "a returned burst is forgotten";
    EXPECT_EQ(manager->Textures().FreeCount(), 1u);
    EXPECT_EQ(FreeSlots(), 1u);

    // The texture goes to the next effect at that effect's size; the old element does not show it.
    auto& coins = AddElement("coins", "Sparks", false);
    // The pool hands out the texture just returned, resized from 512 to the 256 x 256 this effect
    // uses.
    Show(coins);
    ASSERT_EQ(coins.ShownTexture(), texture);
    EXPECT_EQ(texture->Width(), 256);
    EXPECT_EQ(texture->Height(), 256);
    EXPECT_EQ(Background(pick), nullptr);

    // This element's burst is long gone, so hiding it has nothing to release. The usage that must
    // remain belongs to the other element.
    Show(pick, false);
    EXPECT_EQ(manager->SharedEffect(ParticleType::Sparks)->Usages().size(), 1u);
}

TEST_F(UiParticlesTest, SingleUseElementsEachGetTheirOwnBurstAndTheBookkeepingStaysBounded) {
    auto& first = AddElement("first", "PlayerUpgradeParticle", true);
    auto& second = AddElement("second", "PlayerUpgradeParticle", true);
    Show(first);
    Show(second);
    const auto* head = manager->RegisteredBurst(ParticleType::PlayerUpgradeParticle);
    ASSERT_NE(head, nullptr);
    // Only the first burst of a type is registered directly; later ones wait in its list, which
    // owns them.
    ASSERT_EQ(head->OderParticles.size(), 1u);
    const auto* queued = head->OderParticles.front().get();
    EXPECT_NE(head->ActiveRenderTexture, queued->ActiveRenderTexture);
    EXPECT_NE(head->ActiveCamera, queued->ActiveCamera);
    EXPECT_NE(head->ActiveLegacyParticle, queued->ActiveLegacyParticle);
    EXPECT_NE(head->PositionData.positionTransform, queued->PositionData.positionTransform);
    EXPECT_EQ(first.ShownTexture(), head->ActiveRenderTexture);
    EXPECT_EQ(second.ShownTexture(), queued->ActiveRenderTexture);
    // Slots lie 20 units apart from the world origin.
    EXPECT_EQ(head->PositionData.positionTransform->transform().Position(), Engine::Vector3(0.f, 0.f, 0.f));
    EXPECT_EQ(head->PositionData.positionTransform->Name(), "new position 0");
    EXPECT_EQ(queued->PositionData.positionTransform->transform().Position(), Engine::Vector3(20.f, 0.f, 0.f));

    // Hiding the first element takes its burst out of the bookkeeping and leaves one registered
    // with nothing queued behind it. The earlier head and queued pointers are not used past this
    // point, as the records behind them may have changed.
    Show(first, false);
    EXPECT_TRUE(manager->RegisteredBurst(ParticleType::PlayerUpgradeParticle)->OderParticles.empty());
    Show(second, false);
    EXPECT_EQ(manager->RegisteredBurst(ParticleType::PlayerUpgradeParticle), nullptr);
    EXPECT_EQ(FreeSlots(), 0u) << "hiding does not end a burst early";
    // Hiding only ended the registration; the slots come back when the bursts have played out,
    // which these 84 frames cover.
    Seconds(1.4f);
    EXPECT_EQ(FreeSlots(), 2u);

    // Many appearances while visible: one burst each, all of them returned and forgotten.
    Show(first);
    // The width alternates between 300 and 301, so from the second pass on each one changes the
    // layout and counts as a new appearance. The first pass sets the 300 the element already has.
    for (int i = 0; i < 40; ++i) {
        first.Style().SetWidth(Length::Px(300.f + static_cast<float>(i % 2)));
        Frames();
    }
    Seconds(1.4f);
    EXPECT_EQ(manager->RegisteredBurst(ParticleType::PlayerUpgradeParticle), nullptr);
    // Compared with the totals instead of fixed numbers, because how many slots, textures and
    // cameras get made depends on how many bursts overlap.
    EXPECT_EQ(FreeSlots(), manager->Positions().Slots().size());
    EXPECT_EQ(manager->Textures().FreeCount(), manager->Textures().CreatedCount());
    EXPECT_EQ(manager->Cameras().FreeCount(), manager->Cameras().CreatedCount());
    EXPECT_EQ(first.ShownTexture(), nullptr);
    // A hide that comes after all bursts have ended must cope with an empty registration and leave
    // it empty.
    Show(first, false);
    EXPECT_EQ(manager->RegisteredBurst(ParticleType::PlayerUpgradeParticle), nullptr);
}

TEST_F(UiParticlesTest, AnUnloadedScenesElementsReleaseTheirSharedEffects) {
    app.Scenes().RegisterBuiltInScene("Menu", [](Engine::Scene& scene) {
        auto& doc = scene.CreateObject("Document")->AddComponent<UIDocument>();
        Engine::UI::VisualTreeAsset::Parse(
            "<UI><UIParticleVisualElement name=\"glow\" type=\"Bonfire\" style=\"width: 200px; height: 200px\"/>"
            "<UIParticleVisualElement name=\"glow2\" type=\"Bonfire\" style=\"width: 200px; height: 200px\"/></UI>")
            ->CloneTree(*doc.RootVisualElement());
    });
    app.Scenes().RegisterBuiltInScene("Empty", [](Engine::Scene&) {});
    app.Scenes().LoadScene("Menu", Engine::SceneSource::BuiltIn);
    Frames(2);
    auto* doc = app.Scenes().ActiveScene().FindComponent<UIDocument>();
    ASSERT_NE(doc, nullptr);
    for (auto* e : doc->RootVisualElement()->QueryAllOfType<UIParticleVisualElement>()) e->InjectDependency(*manager);
    // The elements were laid out before they had a manager, so they need a new layout to ask for
    // their effect. Going from 200 to 210 provides it.
    doc->RootVisualElement()->Q("glow")->Style().SetWidth(Length::Px(210.f));
    doc->RootVisualElement()->Q("glow2")->Style().SetWidth(Length::Px(210.f));
    Frames();
    ASSERT_NE(manager->SharedEffect(ParticleType::Bonfire), nullptr);
    EXPECT_EQ(manager->SharedEffect(ParticleType::Bonfire)->Usages().size(), 2u);

    // Nothing hides the elements first: tearing down the scene must itself release both usages.
    // One camera, texture and slot are expected back, since the two shared a single effect.
    app.Scenes().LoadScene("Empty", Engine::SceneSource::BuiltIn);
    Frames(3);
    EXPECT_EQ(manager->SharedEffect(ParticleType::Bonfire), nullptr);
    EXPECT_EQ(manager->Cameras().FreeCount(), 1u);
    EXPECT_EQ(manager->Textures().FreeCount(), 1u);
    EXPECT_EQ(FreeSlots(), 1u);
}

TEST_F(UiParticlesTest, ATypeWithNoEntryIsReportedOnceAndShowsNothing) {
    // Removes the type's entry from this test's manager only, using erase-remove because the data
    // is a plain list that is searched by type.
    manager->particleData.erase(
        std::remove_if(manager->particleData.begin(), manager->particleData.end(),
                       [](const auto& d) { return d.particleType == ParticleType::Flames; }),
        manager->particleData.end());
    auto& a = AddElement("a", "Flames", false);
    // One shared and one single-use element, so both ways of asking meet the missing entry. Six
    // shows in all may log just one error between them.
    auto& b = AddElement("b", "Flames", true);
    log.Clear();
    for (int i = 0; i < 3; ++i) {
        Show(a);
        Show(b);
        EXPECT_EQ(Background(a), nullptr);
        EXPECT_EQ(Background(b), nullptr);
        Show(a, false);
        Show(b, false);
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Flames"));
    // No warning means the hides released nothing, as no usage was ever recorded. The zero counts
    // below show that nothing was taken from the pools before the lookup failed.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0u);
    EXPECT_EQ(manager->Positions().Slots().size(), 0u);
    EXPECT_EQ(manager->Cameras().CreatedCount(), 0u);
}

// Here the scene brings its own manager and the state component does the injecting, whereas the
// other tests inject by hand. The fixture's manager exists at the same time and must stay out of
// it.
TEST_F(UiParticlesTest, ASceneWithItsOwnManagerInjectsItsDocumentsElements) {
    app.Scenes().RegisterBuiltInScene("Overlay", [this](Engine::Scene& scene) {
        auto& state = scene.CreateObject("Scope")->AddComponent<UIParticleState>();
        app.GetService<Engine::ContentService>().InstantiateInScene("ui/UIParticleManager", scene);
        auto& doc = scene.CreateObject("Document")->AddComponent<UIDocument>();
        Engine::UI::VisualTreeAsset::Parse(
            "<UI><UIParticleVisualElement name=\"glow\" type=\"Capacity\" style=\"width: 200px; height: 200px\"/></UI>")
            ->CloneTree(*doc.RootVisualElement());
        // Set while the scene is still being built, so the state finds its document when it
        // starts.
        state.uiDocument = &doc;
    });
    app.Scenes().LoadScene("Overlay", Engine::SceneSource::BuiltIn);
    Frames(3);
    Engine::Scene& scene = app.Scenes().ActiveScene();
    auto* doc = scene.FindComponent<UIDocument>();
    ASSERT_NE(doc, nullptr);
    auto* glow = doc->RootVisualElement()->Q<UIParticleVisualElement>("glow");
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->ShownTexture(), nullptr) << "injected at start, shown at its first layout";
    auto* own = scene.FindComponent<UIParticleManager>();
    EXPECT_EQ(own, nullptr) << "the scene's manager is kept across loads, out of the scene";
    EXPECT_EQ(manager->SharedEffect(ParticleType::Capacity), nullptr) << "the fixture's manager was not asked";
}

// The effects play at the world origin, where the game's camera looks: only layers keep them apart.
TEST_F(UiParticlesTest, OffScreenCamerasSeeOnlyEffectsAndTheGamesCamerasNeverDo) {
    // Every camera the content authors, in scenes and templates, but the off-screen one.
    const std::filesystem::path content = std::filesystem::path(CLAWDROP_SOURCE_DIR) / "content";
    // Filled from the level's scene file during the walk. Zero stands for "not found" and is ruled
    // out before the mask is used.
    uint32_t gameMask = 0;
    int cameras = 0;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(content / folder)) {
            if (entry.path().extension() != ".json" || entry.path().filename() == "UIParticleCamera.json") continue;
            std::ifstream file(entry.path());
            const nlohmann::json root = nlohmann::json::parse(file);
            // A std::function, because the lambda calls itself for child objects and needs a name
            // it can capture.
            std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& object) {
                for (const auto& c : object.value("components", nlohmann::json::array()))
                    if (c.value("type", "") == "Camera") {
                        ++cameras;
                        // A camera that states no mask counts as seeing every layer and so fails
                        // the check below: content cameras have to leave the effect layer out
                        // explicitly.
                        const uint32_t mask = c.value("fields", nlohmann::json::object()).value("cullingMask", 0xFFFFFFFFu);
                        EXPECT_EQ(mask & UIParticleManager::EffectLayerMask(), 0u)
                            << entry.path().filename() << ": a game camera sees the effect layer";
                        if (entry.path().filename() == "Gameplay.json") gameMask = mask;
                    }
                for (const auto& child : object.value("children", nlohmann::json::array())) visit(child);
            };
            // Some files keep a list under "objects", others are a single object at the root; both
            // are walked the same way.
            if (root.contains("objects"))
                for (const auto& object : root["objects"]) visit(object);
            else
                visit(root);
        }
    // Without this, a wrong folder or a changed file layout would find no cameras and let the
    // check pass on nothing.
    ASSERT_GT(cameras, 0);
    ASSERT_NE(gameMask, 0u) << "the level's camera";

    // A world thing beside an effect, and a camera like the level's.
    Engine::GameObject* world = Engine::GameObject::Create("WorldThing");
    // Stands for ordinary game content: the game camera must see it and the effect camera must
    // not.
    auto& worldSparks = world->AddComponent<Engine::ParticleSystem>();
    Engine::GameObject* gameCameraObject = Engine::GameObject::Create("Main Camera");
    gameCameraObject->transform().SetPosition({0.f, 0.f, -10.f});
    auto& gameCamera = gameCameraObject->AddComponent<Engine::Camera>();
    gameCamera.orthographicSize = 9.f;
    gameCamera.cullingMask = gameMask;

    auto& shown = AddElement("shown", "Smoke", false);
    Show(shown);
    const auto* effect = manager->SharedEffect(ParticleType::Smoke);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->ActiveLegacyParticle->gameObject().Layer(), UIParticleManager::EffectLayer);
    EXPECT_EQ(effect->ActiveCamera->cullingMask, UIParticleManager::EffectLayerMask());
    EXPECT_EQ(effect->ActiveCamera->TargetTexture(), effect->ActiveRenderTexture);

    auto& render = app.GetService<Engine::RenderService>();
    const auto seenByEffectCamera = render.VisibleRenderers(*effect->ActiveCamera);
    // Exactly one renderer, the effect's own, although the world's particle system exists in the
    // same scene.
    ASSERT_EQ(seenByEffectCamera.size(), 1u);
    EXPECT_EQ(seenByEffectCamera[0], effect->ActiveLegacyParticle);
    const auto seenByGame = render.VisibleRenderers(gameCamera);
    // Shows that the game camera does see something, so the effect's absence in the next check
    // comes from the layers and not from an empty result.
    EXPECT_NE(std::find(seenByGame.begin(), seenByGame.end(), &worldSparks), seenByGame.end());
    EXPECT_EQ(std::find(seenByGame.begin(), seenByGame.end(), effect->ActiveLegacyParticle), seenByGame.end());
}

}  // namespace
}  // namespace UiControlsTest
