// How many items one catch of the claw brings over the hole, across the tank: for each seed and
// each x, the real game boots headless into a level, its pile settles, the finger drags the claw
// to x, holds until the claw is there and lifts; the count is the hole's own, from the trace
// ("hole" "run": the items and effectors in it then, less those that were in it when the lift
// ended; loot and spills that fell in by themselves before are counted apart). Along the way it notes how deep the head went, where the
// fingers stopped, and how many items the claw held at the top of the lift and over the hole, so
// an empty catch says where its load went.
//
//     bench_catch_yield [--seeds N] [--first-seed S] [--xs x1,x2,...] [--level L]
//                       [--claw-size F] [--verbose] [--keep-traces DIR] [--shots DIR]
//                       [--content DIR]
// (--shots writes a picture at each step of the claw's catch; --content plays a copy of the
// content folder, so that variants of its tuning can be measured side by side)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Boot/GameBoot.h"
#include "Quoril/DataSave/SaveFileWriter.h"
#include "Scripts/GamePlay/Behaviours/EffectorItem.h"
#include "Scripts/GamePlay/Behaviours/MergableItem.h"
#include "Scripts/GamePlay/Controllers/ClawController.h"
#include "Scripts/GamePlay/Controllers/HoleController.h"
#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/Models/PlayerRuntimeData.h"
#include "Scripts/GamePlay/UI/GameplayUIMediator.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "core/Transform.h"
#include "di/LifetimeScope.h"
#include "input/InputSystem.h"
#include "physics/HingeJoint2D.h"
#include "physics/Rigidbody2D.h"
#include "physics/SliderJoint2D.h"
#include "render/RenderService.h"
#include "serialization/Json.h"
#include "serialization/TraceLog.h"
#include "ui/Panel.h"

namespace {

using Gameplay::Controllers::ClawController;

struct Options {
    int seeds = 5;
    uint64_t firstSeed = 1;
    std::vector<float> xs;
    int level = 0;
    std::optional<float> clawSize;
    bool verbose = false;
    std::string keepTraces;
    std::string shots;
    std::string content;
};

struct CatchResult {
    uint64_t seed = 0;
    float x = 0.f;
    int pile = 0;          // active items in the tank when the finger lifted
    int under = 0;         // of those, the ones right under the claw
    float depth = 0.f;     // slider translation when the fingers began to close
    float left = 0.f;      // finger hinge angles when the lift began
    float right = 0.f;
    int lifted = -1;       // items risen with the claw by the end of the lift
    int carried = -1;      // items still in the claw when it opened over the hole
    int brought = -1;      // the hole's count, less what was in it before the lift
    int before = 0;        // items already in the hole (spilled from the pile) at the lift
    int strays = 0;        // items that fell into the hole between the lift and the carry
    std::string note;
};

constexpr float kTouchY = 700.f;
constexpr int kMaxFrames = 60 * 40;
// How far from the fingers' hinges an item in the claw's hold can be.
constexpr float kReach = 2.2f;
// Items whose centre is this close to the claw's x lie right under it.
constexpr float kUnder = 0.8f;

class Run {
public:
    Run(const Options& options, uint64_t seed, float x) : _options(options) {
        _result.seed = seed;
        _result.x = x;
        static int counter = 0;
        _dataDir = std::filesystem::temp_directory_path() /
                   ("clawdrop-catch-yield-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(_dataDir);
        std::filesystem::create_directories(_dataDir);
        _log.SetSilent(true);
    }
    ~Run() {
        Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }

    CatchResult Go() {
        Engine::Random::Seed(_result.seed);
        GameBootOptions boot;
        boot.dataDir = _dataDir.string();
        boot.startLevel = _options.level;
        boot.contentRoot = _options.content;
        RegisterGame(_app, boot);
        _tracePath = _options.keepTraces.empty()
                         ? (_dataDir / "trace.jsonl")
                         : std::filesystem::path(_options.keepTraces) /
                               ("seed" + std::to_string(_result.seed) + "_x" + Fixed(_result.x) + ".jsonl");
        _app.GetService<Engine::TraceLog>().Open(_tracePath.string());
        _trace.open(_tracePath);
        if (_options.clawSize) {
            // The run's claw size, set once the level is up (after the start-up has given the run
            // its stats) and before the level's claw reads it at its start-up.
            if (!Until([&] { return Scene() != nullptr; })) return Fail("the level never opened");
            Engine::LifetimeScope::Root()->Resolver().Resolve<Gameplay::Models::PlayerRuntimeData>().ClawSize =
                *_options.clawSize;
        }
        if (!Until([&] { return Scene() && Claws() && Claws()->CurrentClaw() && !Claws()->IsCatching(); }))
            return Fail("the level never got its claw ready");
        // A pile that keeps rocking is caught all the same, after a while.
        const int settleEnd = _frames + 60 * 6;
        if (!Until([&] { return Settled() || _frames >= settleEnd; })) return Fail("the level ended first");
        if (!Lift()) return Fail("no lift was accepted");
        if (!Until([&] { return _result.brought >= 0; })) return Fail("the hole never ran");
        return _result;
    }

private:
    static std::string Fixed(float v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", v);
        return buffer;
    }
    CatchResult Fail(const std::string& why) {
        _result.note = why;
        return _result;
    }
    Engine::Scene* Scene() {
        Engine::Scene& scene = _app.Scenes().ActiveScene();
        return scene.Name() == "Gameplay" && scene.IsActivated() ? &scene : nullptr;
    }
    ClawController* Claws() {
        Engine::Scene* scene = Scene();
        return scene ? scene->FindComponent<ClawController>() : nullptr;
    }
    Gameplay::Controllers::InputController* Input() {
        Engine::Scene* scene = Scene();
        return scene ? scene->FindComponent<Gameplay::Controllers::InputController>() : nullptr;
    }
    std::vector<Engine::Rigidbody2D*> Items() {
        std::vector<Engine::Rigidbody2D*> out;
        if (Engine::Scene* scene = Scene())
            for (auto* item : scene->FindComponents<Gameplay::Behaviours::MergableItem>(false))
                if (auto* body = item->gameObject().GetComponent<Engine::Rigidbody2D>()) out.push_back(body);
        return out;
    }
    std::vector<Engine::Rigidbody2D*> InHole() {
        std::vector<Engine::Rigidbody2D*> out;
        Engine::Scene* scene = Scene();
        auto* hole = scene ? scene->FindComponent<Gameplay::Controllers::HoleController>() : nullptr;
        if (!hole) return out;
        auto add = [&out](Engine::Component* item) {
            if (auto* body = item ? item->gameObject().GetComponent<Engine::Rigidbody2D>() : nullptr) out.push_back(body);
        };
        for (auto* item : hole->EffectableItems()) add(dynamic_cast<Engine::Component*>(item));
        for (auto* effector : hole->EffectorItems()) add(dynamic_cast<Engine::Component*>(effector));
        return out;
    }
    // Where the fingers' hinges are.
    Engine::Vector2 PalmAt() {
        Engine::HingeJoint2D* mid = Claws()->clawData.MidJoint.Get();
        auto* body = mid ? mid->gameObject().GetComponent<Engine::Rigidbody2D>() : nullptr;
        return body ? body->Position() : Carriage()->Position();
    }
    Engine::Rigidbody2D* Carriage() {
        return Claws()->clawData.horizontalMovementData.horizontalRb.Get();
    }

    void Step() {
        Quoril::DataSave::SaveFileWriter::Instance().WaitIdle();
        _app.Step();
        ++_frames;
        if (_frames % 20 == 0) PickOfferedPerk();
        ReadTrace();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    template <class F>
    bool Until(const F& done) {
        while (_frames < kMaxFrames) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // Resting: every item in play and none of them moving, for half a second running.
    bool Settled() {
        auto items = Items();
        bool still = !items.empty();
        for (Engine::Rigidbody2D* body : items) {
            const Engine::Vector2 v = body->Velocity();
            if (!body->Simulated() || std::sqrt(v.x * v.x + v.y * v.y) > 0.05f) still = false;
        }
        _stillFrames = still ? _stillFrames + 1 : 0;
        return _stillFrames >= 30;
    }

    bool Lift() {
        Gameplay::Controllers::InputController* input = Input();
        auto& pointer = _app.GetService<Engine::InputSystem>();
        for (int attempt = 0; attempt < 5; ++attempt) {
            const float from = 270.f;
            const float px = from + (_result.x - input->TouchTarget()->Position().x) / input->touchMultiply;
            pointer.InjectPointerDown({from, kTouchY});
            Step();
            pointer.InjectPointerMove({px, kTouchY});
            Step();
            const float target = input->TouchTarget()->Position().x;
            for (int i = 0; i < 90 && std::fabs(Carriage()->Position().x - target) > 0.01f; ++i) Step();
            _result.pile = 0;
            _result.under = 0;
            for (Engine::Rigidbody2D* body : Items()) {
                ++_result.pile;
                if (std::fabs(body->Position().x - Carriage()->Position().x) < kUnder) ++_result.under;
            }
            _started = false;
            pointer.InjectPointerUp({px, kTouchY});
            for (int i = 0; i < 5 && !_started; ++i) Step();
            if (_started) return true;
            Frames(60);
        }
        return false;
    }

    void PickOfferedPerk() {
        Engine::Scene* scene = Scene();
        auto* mediator = scene ? scene->FindComponent<Gameplay::UI::GameplayUIMediator>() : nullptr;
        auto* view = mediator ? mediator->PerkView() : nullptr;
        if (!view || view->IsHidden() || view->CreatedPerks().empty()) return;
        // A perk that changes the tool or its size would change what is measured.
        size_t pick = 0;
        for (size_t i = 0; i < _offered.size(); ++i) {
            if (_offered[i] != "Perk_ToTentacle" && _offered[i] != "Perk_ClawSize") {
                pick = i;
                break;
            }
        }
        if (pick >= view->CreatedPerks().size()) pick = 0;
        Engine::UI::VisualElement* card = view->CreatedPerks()[pick];
        if (card->GetPickingMode() == Engine::UI::PickingMode::Ignore || !card->GetPanel()) return;
        const Engine::RectF b = card->WorldBound();
        const Engine::Vector2 at = card->GetPanel()->PanelToScreen({b.x + b.w / 2.f, b.y + b.h / 2.f});
        auto& pointer = _app.GetService<Engine::InputSystem>();
        pointer.InjectPointerDown(at);
        _app.Step();
        pointer.InjectPointerUp(at);
    }

    void ReadTrace() {
        std::string line;
        while (true) {
            const std::streampos at = _trace.tellg();
            if (!std::getline(_trace, line) || _trace.eof()) {
                _trace.clear();
                _trace.seekg(at);
                return;
            }
            Engine::Json e = Engine::Json::parse(line, nullptr, false);
            if (e.is_discarded()) continue;
            const std::string event = e.value("event", "");
            const std::string step = e.value("step", "");
            if (event == "perkOffer") _offered = e.value("perks", std::vector<std::string>{});
            if (event == "catch" && step == "start") {
                _started = true;
                _inHoleBefore = InHole();
                _result.before = static_cast<int>(_inHoleBefore.size());
            }
            if (event == "catch" && e.value("tool", "") == "claw") OnClawStep(step);
            if (event == "hole" && step == "run" && _result.lifted >= 0 && _result.brought < 0)
            {
                // The hole's lists hold still while it runs, so they are read in the step that traced it.
                // What fell in before the load left the pile is not the claw's: loot and spills
                // drop in on their own now and then (and two held items may merge on the way).
                _result.brought = 0;
                for (Engine::Rigidbody2D* body : InHole())
                    if (std::find(_inHoleBefore.begin(), _inHoleBefore.end(), body) == _inHoleBefore.end())
                        ++_result.brought;
            }
        }
    }

    void OnClawStep(const std::string& step) {
        auto& data = Claws()->clawData;
        if (!_options.shots.empty())
            _app.GetService<Engine::RenderService>().RequestScreenshot(
                (std::filesystem::path(_options.shots) /
                 ("seed" + std::to_string(_result.seed) + "_x" + Fixed(_result.x) + "_" + step + ".png"))
                    .string(),
                static_cast<int64_t>(_app.Time().frameCount) + 1);
        if (step == "close") {
            if (auto* slider = data.verticalMovementData.verticalJoint.Get()) _result.depth = slider->JointTranslation();
            _atClose.clear();
            for (Engine::Rigidbody2D* body : Items()) _atClose[body] = body->Position();
        } else if (step == "lift") {
            if (auto* left = data.LeftUpJoint.Get()) _result.left = left->JointAngle();
            if (auto* right = data.RightUpJoint.Get()) _result.right = right->JointAngle();
        } else if (step == "carry") {
            const Engine::Vector2 palm = PalmAt();
            for (Engine::Rigidbody2D* body : Items()) {
                auto it = _atClose.find(body);
                if (it == _atClose.end()) continue;
                const Engine::Vector2 p = body->Position(), d = p - palm;
                if (p.y - it->second.y > 0.5f && std::sqrt(d.x * d.x + d.y * d.y) < kReach) _lifted.insert(body);
            }
            _result.lifted = static_cast<int>(_lifted.size());
            const std::vector<Engine::Rigidbody2D*> now = InHole();
            _result.strays = static_cast<int>(now.size()) - _result.before;
            _inHoleBefore = now;
        } else if (step == "open") {
            _result.carried = 0;
            const Engine::Vector2 palm = PalmAt();
            for (Engine::Rigidbody2D* body : Items()) {
                const Engine::Vector2 d = body->Position() - palm;
                if (std::sqrt(d.x * d.x + d.y * d.y) < kReach) ++_result.carried;
            }
        }
    }

    const Options& _options;
    CatchResult _result;
    Engine::LogCapture _log;
    Engine::Application _app;
    std::filesystem::path _dataDir;
    std::filesystem::path _tracePath;
    std::ifstream _trace;
    std::map<Engine::Rigidbody2D*, Engine::Vector2> _atClose;
    std::vector<std::string> _offered;
    std::vector<Engine::Rigidbody2D*> _inHoleBefore;
    std::set<Engine::Rigidbody2D*> _lifted;
    int _frames = 0;
    int _stillFrames = 0;
    bool _started = false;
};

std::vector<float> ParseList(const std::string& text) {
    std::vector<float> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) out.push_back(std::stof(part));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            if (a == "--seeds") options.seeds = std::stoi(value());
            else if (a == "--first-seed") options.firstSeed = std::stoull(value());
            else if (a == "--xs") options.xs = ParseList(value());
            else if (a == "--level") options.level = std::stoi(value());
            else if (a == "--claw-size") options.clawSize = std::stof(value());
            else if (a == "--verbose") options.verbose = true;
            else if (a == "--keep-traces") options.keepTraces = value();
            else if (a == "--shots") options.shots = value();
            else if (a == "--content") options.content = value();
            else if (a.rfind("--benchmark", 0) == 0) continue;  // `make bench` passes its own flags to all
            else {
                std::fprintf(stderr, "unknown flag %s\n", a.c_str());
                return 2;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "bad value for %s\n", a.c_str());
            return 2;
        }
    }
    if (options.xs.empty()) options.xs = {-2.3f, -1.5f, -0.75f, 0.f, 0.75f, 1.5f, 2.25f, 3.f, 3.75f};
    if (!options.keepTraces.empty()) std::filesystem::create_directories(options.keepTraces);
    if (!options.shots.empty()) std::filesystem::create_directories(options.shots);

    std::vector<CatchResult> results;
    for (int s = 0; s < options.seeds; ++s) {
        for (float x : options.xs) {
            Run run(options, options.firstSeed + static_cast<uint64_t>(s), x);
            CatchResult r = run.Go();
            if (options.verbose)
                std::printf("seed %3llu x %6.2f pile %2d under %d depth %6.2f fingers %6.1f %6.1f lifted %2d carried %2d brought %2d (hole had %d, strays %d) %s\n",
                            static_cast<unsigned long long>(r.seed), r.x, r.pile, r.under, r.depth, r.left, r.right, r.lifted,
                            r.carried, r.brought, r.before, r.strays, r.note.c_str());
            results.push_back(r);
        }
    }

    std::printf("%-8s", "x");
    for (int n = 0; n <= 4; ++n) std::printf(n < 4 ? "  %d" : "  %d+", n);
    std::printf("   lifted carried brought(mean)\n");
    auto row = [](const char* label, const std::vector<CatchResult>& rs) {
        int counts[5] = {0, 0, 0, 0, 0};
        double lifted = 0, carried = 0, brought = 0;
        int n = 0, failed = 0;
        for (const CatchResult& r : rs) {
            if (r.brought < 0) {
                ++failed;
                continue;
            }
            ++counts[std::min(r.brought, 4)];
            lifted += std::max(r.lifted, 0);
            carried += std::max(r.carried, 0);
            brought += r.brought;
            ++n;
        }
        std::printf("%-8s", label);
        for (int c : counts) std::printf(" %2d", c);
        const double d = n ? n : 1;
        std::printf("   %5.2f %5.2f %5.2f", lifted / d, carried / d, brought / d);
        if (failed) std::printf("   (%d runs without a count)", failed);
        std::printf("\n");
    };
    for (float x : options.xs) {
        std::vector<CatchResult> at;
        for (const CatchResult& r : results)
            if (r.x == x) at.push_back(r);
        char label[16];
        std::snprintf(label, sizeof label, "%.2f", x);
        row(label, at);
    }
    row("all", results);
    int inRange = 0, counted = 0;
    for (const CatchResult& r : results) {
        if (r.brought < 0) continue;
        ++counted;
        if (r.brought >= 1 && r.brought <= 3) ++inRange;
    }
    std::printf("catches %d, with 1-3 items %d (%.0f%%)\n", counted, inRange, counted ? 100.0 * inRange / counted : 0.0);
    int over = 0, overInRange = 0;
    for (const CatchResult& r : results) {
        if (r.brought < 0 || r.under == 0) continue;
        ++over;
        if (r.brought >= 1 && r.brought <= 3) ++overInRange;
    }
    std::printf("catches with an item right under the claw %d, with 1-3 items %d (%.0f%%)\n", over, overInRange,
                over ? 100.0 * overInRange / over : 0.0);
    return 0;
}
