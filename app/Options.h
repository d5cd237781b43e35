#pragma once
#include <cstdint>
#include <optional>
#include <string>

// What the command line asked for.
struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::string contentUrl;
    std::string touchScript;
    std::string tracePath;
    std::string screenshotPath;
    int64_t screenshotFrame = -1;  // -1: the last frame
    std::optional<int> level;
    // Window (or, headless, frame) size in pixels; 0: the default.
    int windowWidth = 0, windowHeight = 0;
};

// Throws std::invalid_argument with a message fit for the player.
Options ParseOptions(int argc, char** argv);
const char* UsageText();
