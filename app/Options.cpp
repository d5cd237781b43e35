/*
 * Turns the command line into an Options value, or throws std::invalid_argument at the first
 * argument it can't accept. ParseOptions walks the arguments once, left to right; an option that
 * takes a value pulls in the next argument, and whole numbers go through ParseNumber. Paths and
 * the content URL are stored as given, without a look at the disk or the network. Limits that rule
 * each other out are compared only after the whole line is read, so the order of options doesn't
 * matter to that check.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace {

template <class T>
T ParseNumber(std::string_view flag, std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it can't use: "12x" yields 12 with no error,
    // and only the end check catches the x. Empty text, a leading space or plus, and a number too
    // big for T are caught through ec.
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(std::string(flag) + " needs a number, got \"" + std::string(text) + "\"");
    return value;
}

}  // namespace

const char* UsageText() {
    return "usage: clawdrop [--headless] [--frames N | --seconds S] [--seed N] [--data-dir DIR]\n"
           "                [--content URL] [--touch-script FILE] [--screenshot FILE[@FRAME]]\n"
           "                [--level N] [--trace FILE] [--window WxH] [--help] [--version]\n"
           "\n"
           "  --headless          run without a window on a fixed 1/60 s clock (also when there is no display)\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of game clock\n"
           "  --seed N            seed the random source\n"
           "  --data-dir DIR      where the save file and the content cache live (or CLAWDROP_DATA_DIR)\n"
           "  --content URL       where content comes from (file:// or http(s)://)\n"
           "  --touch-script FILE replay timed touches from a JSON file\n"
           "  --screenshot F[@N]  write a PNG of frame N (default: the last frame)\n"
           "  --level N           go straight into level N (0-based)\n"
           "  --trace FILE        write the game's events to FILE, one JSON object a line\n"

           "  --window WxH        window size in pixels (headless: the frame size), 540x960 by default\n";
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) throw std::invalid_argument(std::string(a) + " needs a value");
            // Advancing i here makes the loop's own ++i step past the value. The next argument is
            // taken even if it looks like an option: "--trace --headless" names a trace file
            // "--headless".
            return argv[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--frames") {
            auto n = ParseNumber<int64_t>(a, value());
            if (n < 0) throw std::invalid_argument("--frames must not be negative");
            o.frames = n;
        } else if (a == "--seconds") {
            // strtod needs a terminated string, which a string_view doesn't promise, hence the
            // copy.
            std::string text(value());
            char* end = nullptr;
            double s = std::strtod(text.c_str(), &end);
            // strtod accepts "nan" and turns "1e999" into infinity; both pass the end checks and
            // the sign test, so isfinite has to refuse them.
            if (end == text.c_str() || *end != '\0' || !std::isfinite(s) || s < 0)
                throw std::invalid_argument("--seconds needs a non-negative number, got \"" + text + "\"");
            o.seconds = s;
        } else if (a == "--seed") o.seed = ParseNumber<uint64_t>(a, value());
        else if (a == "--data-dir") o.dataDir = value();
        else if (a == "--content") o.contentUrl = value();
        else if (a == "--touch-script") o.touchScript = value();
        else if (a == "--trace") o.tracePath = value();
        else if (a == "--level") {
            int n = ParseNumber<int>(a, value());
            if (n < 0) throw std::invalid_argument("--level must not be negative");
            o.level = n;
        } else if (a == "--window") {
            std::string_view v = value();
            auto x = v.find('x');
            if (x == std::string_view::npos) throw std::invalid_argument("--window needs WxH, got \"" + std::string(v) + "\"");
            // For "800x600" x is 3, giving "800" and "600"; a missing side, as in "x600", is empty
            // text and throws.
            o.windowWidth = ParseNumber<int>(a, v.substr(0, x));
            o.windowHeight = ParseNumber<int>(a, v.substr(x + 1));
            if (o.windowWidth < 1 || o.windowHeight < 1 || o.windowWidth > 8192 || o.windowHeight > 8192)
                throw std::invalid_argument("--window sizes must be between 1 and 8192");
        } else if (a == "--screenshot") {
            std::string v(value());
            auto at = v.rfind('@');
            if (at != std::string::npos) {
                o.screenshotFrame = ParseNumber<int64_t>("--screenshot frame", std::string_view(v).substr(at + 1));
                v.resize(at);
            }
            if (v.empty()) throw std::invalid_argument("--screenshot needs a file name");
            o.screenshotPath = v;
        } else
            throw std::invalid_argument("unknown option \"" + std::string(a) + "\"");
    }
    // This tests whether each was given, not its value, so "--frames 0" counts too.
    if (o.frames && o.seconds) throw std::invalid_argument("give --frames or --seconds, not both");
    return o;
}
