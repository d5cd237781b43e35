/*
 * Runs the game from the command line: main parses the options, answers help and version requests
 * itself, and hands the rest to Play. Play sets up the application, registers the game, starts
 * loading the first scene and then steps frame by frame until the game asks to quit, a limit is
 * reached or the boot fails. The exit code is 2 for a bad command line, 1 for a failure while
 * running and 0 otherwise.
 */
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "Boot/GameBoot.h"
#include "Boot/LevelRunReport.h"
#include "Options.h"
#include "core/Application.h"
#include "core/Log.h"
#include "core/Random.h"
#include "input/InputSystem.h"
#include "render/RenderService.h"
#include "serialization/TraceLog.h"

namespace {

// A window needs a display; without one the game plays headless rather than failing.
bool DisplayAvailable() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // The start was only a probe, so it is paired with a quit to leave SDL's count of video users
    // as it was.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

int Play(const Options& options) {
    Engine::ApplicationConfig config;
    config.headless = options.headless || !DisplayAvailable();
    // ParseOptions sets both sides or neither, and never below 1, so a width of 0 means no size
    // was given and the config keeps its own.
    if (options.windowWidth > 0) {
        config.windowWidth = options.windowWidth;
        config.windowHeight = options.windowHeight;
    }
    Engine::Application app(config);
    // Seeding comes before the game is registered and its first scene loaded, so random draws made
    // from there on follow the given seed.
    if (options.seed) Engine::Random::Seed(*options.seed);

    auto& render = app.GetService<Engine::RenderService>();
    if (!config.headless && !render.OpenWindow(config.windowWidth, config.windowHeight, config.title)) {
        std::fprintf(stderr, "clawdrop: could not open a window: %s\n", SDL_GetError());
        return 1;
    }
    if (!options.screenshotPath.empty()) render.RequestScreenshot(options.screenshotPath, options.screenshotFrame);

    if (!options.tracePath.empty()) app.GetService<Engine::TraceLog>().Open(options.tracePath);

    auto& input = app.GetService<Engine::InputSystem>();
    if (!options.touchScript.empty()) input.LoadTouchScript(options.touchScript);

    GameBootOptions boot;
    boot.dataDir = options.dataDir;
    boot.contentUrl = options.contentUrl;
    boot.startLevel = options.level;
    // Play loads the first scene itself below, to keep the handle that tells it whether the load
    // failed.
    boot.loadFirstScene = false;
    // A level asked for by number starts at once, as its touch script's times expect.
    boot.throughSplash = !options.level;
    RegisterGame(app, boot);
    auto first = app.Scenes().LoadScene(FirstScene(boot), Engine::SceneSource::BuiltIn);

    // A negative limit means none, while 0 is a real limit: "--frames 0" leaves the loop before
    // the first step.
    int64_t maxFrames = options.frames.value_or(-1);
    double maxSeconds = options.seconds.value_or(-1.0);
    // A headless run must end on its own.
    if (config.headless && !options.frames && !options.seconds) maxSeconds = 10.0;
    if (options.level) StartLevelRunClock(app);
    int64_t frames = 0;
    while (!app.QuitRequested()) {
        if (maxFrames >= 0 && frames >= maxFrames) break;
        // The small tolerance absorbs rounding in the clock. With "--seconds 1" at 1/60 s a frame,
        // a clock at 0.9999999999 after 60 frames ends the run instead of adding a 61st.
        if (maxSeconds >= 0 && app.Time().unscaledTime >= maxSeconds - 1e-9) break;
        app.Step();
        ++frames;
        // Both failure checks follow each step, because loading goes on while the loop runs;
        // without them a failed boot would keep stepping until a limit, or for good in a window.
        if (first->IsDone() && !first->Succeeded()) {
            std::fprintf(stderr, "clawdrop: boot failed: %s\n", first->Error().c_str());
            return 1;
        }
        if (const std::string& failure = BootFailure(app); !failure.empty()) {
            std::fprintf(stderr, "clawdrop: boot failed: %s\n", failure.c_str());
            return 1;
        }
    }
    if (options.level) std::printf("%s\n", LevelRunSummary(app).c_str());
    if (!config.headless) {
        const Engine::FrameTimeStats& times = app.FrameTimes();
        std::printf("window: %lld frames, mean %.1f fps, worst frame %.1f ms\n", static_cast<long long>(times.frames),
                    times.MeanFps(), times.worstSeconds * 1000.0);
    }
    // A screenshot that can't be written fails the run even though the game itself played through,
    // so a calling script can notice.
    if (!render.Finish()) {
        std::fprintf(stderr, "clawdrop: a screenshot could not be written\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        // Parsing covers the whole line before help or version is looked at, so "--help" next to
        // an unknown option still ends with code 2.
        options = ParseOptions(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clawdrop: %s\n%s", e.what(), UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("clawdrop %s\n", CLAWDROP_VERSION);
        return 0;
    }
    try {
        return Play(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clawdrop: %s\n", e.what());
        return 1;
    }
}
