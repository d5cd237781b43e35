/*
 * Checks how marked-up text becomes coloured runs, and how those runs are broken into lines and
 * pieces. ParseRichText feeds LayoutText, which splits a run where a line breaks while each piece
 * keeps its run's colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/RichText.h"
#include "ui/TextLayout.h"

namespace UiTest {
namespace {

using namespace Engine;
using namespace Engine::UI;

TextRun Plain(std::string t) { return TextRun{std::move(t)}; }
TextRun Coloured(std::string t, const char* hex) { return TextRun{std::move(t), true, Color::FromHex(hex)}; }

TEST(UiRichText, ParsesColourTags) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    TextRun bold{"bold", false, {}, true};
    // An inner colour gives way to the outer one when it closes, so "z" is red again. An unclosed
    // tag lasts to the end of the text. A stray closing tag, a bad colour or an unknown tag stays
    // in the text as written, and empty text gives no runs.
    const Case cases[] = {
        {"plain", {Plain("plain")}},
        {"<color=#FF0000>Boss</color>", {Coloured("Boss", "#FF0000")}},
        {"a<color=#00FF00>b</color>c", {Plain("a"), Coloured("b", "#00FF00"), Plain("c")}},
        {"<color=#FF0000>x<color=#0000FF>y</color>z</color>",
         {Coloured("x", "#FF0000"), Coloured("y", "#0000FF"), Coloured("z", "#FF0000")}},
        {"<color=#FF000080>half</color>", {Coloured("half", "#FF000080")}},
        {"<color=\"#FFC83D\">+5</color> coins", {Coloured("+5", "#FFC83D"), Plain(" coins")}},
        {"<color=#FF0000>open", {Coloured("open", "#FF0000")}},
        {"<b>bold</b>", {bold}},
        {"</color>stray", {Plain("</color>stray")}},
        {"<color=#GG0000>x</color>", {Plain("<color=#GG0000>x</color>")}},
        {"<size=3>x", {Plain("<size=3>x")}},
        {"a < b > c", {Plain("a < b > c")}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.text), c.runs) << c.text;
    EXPECT_EQ(StripRichText("Attack <color=#FF4D4D>+12</color>%"), "Attack +12%");
}

TEST(UiTextLayout, WrapsAtSpacesAndKeepsRunColours) {
    ApproximateTextMeasurer m;  // 11 px per character at size 20
    auto runs = ParseRichText("aa <color=#FF0000>bbb cc</color>\nd");
    TextBlock block = LayoutText(runs, 20.f, false, 80.f, m);
    // At 11 px a character, "aa bbb" takes 66 of the 80 px, while "aa bbb cc" would need 99. So
    // the break falls inside the red run, and the newline starts the third line.
    ASSERT_EQ(block.lines.size(), 3u);
    ASSERT_EQ(block.lines[0].pieces.size(), 2u);
    EXPECT_EQ(block.lines[0].pieces[0].text, "aa ");
    EXPECT_EQ(block.lines[0].pieces[1].text, "bbb");
    EXPECT_TRUE(block.lines[0].pieces[1].hasColor);
    // The second piece starts after the three characters of "aa ", at 3 * 11.
    EXPECT_NEAR(block.lines[0].pieces[1].x, 33.f, 1e-4);
    EXPECT_EQ(block.lines[1].pieces[0].text, "cc") << "no leading space after a wrap";
    EXPECT_TRUE(block.lines[1].pieces[0].hasColor);
    EXPECT_EQ(block.lines[2].pieces[0].text, "d");
    EXPECT_NEAR(block.height, 3 * 24.f, 1e-4);
    // A NaN width means no wrapping.
    TextBlock single = LayoutText(runs, 20.f, false, std::nanf(""), m);
    EXPECT_EQ(single.lines.size(), 2u) << "only the newline breaks without a wrap width";
}

}  // namespace
}  // namespace UiTest
