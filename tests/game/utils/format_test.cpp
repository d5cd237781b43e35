/*
 * Pins the exact text that number, template and colour formatting produce, mostly as tables of
 * input and expected string, and then checks the random, vector and hashing helpers. Number
 * formatting takes its decimal separator from a current culture that is shared state, unless a
 * culture is passed in. A test that changes it must therefore undo the change or end the
 * application run it belongs to, or later tests could see the comma.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Scripts/Utils/CultureInfo.h"
#include "Scripts/Utils/Extensions.h"
#include "Scripts/Utils/NumberFormat.h"
#include "Scripts/Utils/TextFormat.h"
#include "core/Application.h"

using Utils::CultureInfo;
using Utils::Extensions;
using Utils::NumberFormat;

namespace {

CultureInfo Comma() {
    CultureInfo culture;
    culture.name = "comma";
    culture.decimalSeparator = ",";
    return culture;
}

// Restores the invariant culture whatever the test did.
class CultureGuard {
public:
    ~CultureGuard() { CultureInfo::SetCurrent(CultureInfo::Invariant()); }
};

}  // namespace

// From 1000 up the value is divided by 1000 and rounded to one decimal, and a zero decimal is
// dropped: 1049 gives 1.049 and 1k, 1050 gives 1.05 and 1.1k. There is no larger unit, so 999950
// becomes 1000k, and negative values stay unshortened. The largest int gives 2147483.647, which
// seven digits turn into 2147484k.
TEST(FormatNumber, IntegerTable) {
    struct Case {
        int value;
        const char* text;
    } cases[] = {
        {0, "0"},         {999, "999"},       {1000, "1k"},        {1049, "1k"},      {1050, "1.1k"},
        {1051, "1.1k"},   {15300, "15.3k"},   {999949, "999.9k"},  {999950, "1000k"}, {999999, "1000k"},
        {2500000, "2500k"}, {-1500, "-1500"}, {std::numeric_limits<int>::min(), "-2147483648"},
        {std::numeric_limits<int>::max(), "2147484k"},
    };
    for (const auto& c : cases) EXPECT_EQ(Extensions::FormatNumber(c.value), c.text) << c.value;
}

TEST(FormatNumber, FloatTable) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {999.5f, "999.5"},  {1000.f, "1k"},       {12.5f, "12.5"},   {-2000.f, "-2000"},
        {1549.9f, "1.5k"},  {1050.f, "1.1k"},     {15.6f - 10.f, "5.6"}, {0.1f, "0.1"},
        {std::nanf(""), "NaN"}, {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::infinity(), "Infinityk"},
    };
    for (const auto& c : cases) EXPECT_EQ(Extensions::FormatNumber(c.value), c.text) << c.value;
}

TEST(FormatNumber, CultureGivesTheDecimalSeparator) {
    CultureGuard guard;
    CultureInfo::SetCurrent(Comma());
    EXPECT_EQ(Extensions::FormatNumber(1500), "1,5k");
    EXPECT_EQ(Extensions::FormatNumber(12.5f), "12,5");
    EXPECT_EQ(NumberFormat::ToString(1.25f, "F1", CultureInfo::Invariant()), "1.3");
}

// The block ends the first application before the second begins. The culture may be reset at
// either moment; the test only needs the comma gone by then.
TEST(FormatNumber, ACultureOneRunSetsIsGoneInTheNext) {
    {
        Engine::Application first;
        CultureInfo::SetCurrent(Comma());
        EXPECT_EQ(Extensions::FormatNumber(12.5f), "12,5");
    }
    Engine::Application second;
    EXPECT_EQ(Extensions::FormatNumber(12.5f), "12.5");
}

// Rounding happens twice: 2.675f is stored just below 2.675, seven digits bring it back to 2.675,
// and the half then goes up to 2.68. 16777217 does not fit a float and is held as 16777216, hence
// 16777220. A result that rounds to zero loses its minus sign.
TEST(NumberFormat, SevenDigitsThenHalfAwayFromZero) {
    struct Case {
        float value;
        const char* format;
        const char* text;
    } cases[] = {
        {12.5f, "F0", "13"},     {13.5f, "F0", "14"},     {-12.5f, "F0", "-13"},   {0.5f, "F0", "1"},
        {0.45f, "F1", "0.5"},    {2.675f, "F2", "2.68"},  {1.05f, "0.#", "1.1"},   {999.95f, "0.#", "1000"},
        {1.04f, "0.#", "1"},     {-0.04f, "F1", "0.0"},   {1.2f, "F1", "1.2"},     {70.f, "F0", "70"},
        {0.f, "F1", "0.0"},      {1.29f, "F1", "1.3"},    {3.f, "F0", "3"},        {1e10f, "F0", "10000000000"},
        {16777217.f, "F0", "16777220"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberFormat::ToString(c.value, c.format), c.text) << c.value << " " << c.format;
}

// Exponent form starts above seven integer digits and below 0.0001, so 1234567 stays plain and
// 12345678 does not.
TEST(NumberFormat, GeneralTextHasAtMostSevenDigits) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {5.6000004f, "5.6"},    {12.9f, "12.9"},         {1.f / 3.f, "0.3333333"}, {1234567.f, "1234567"},
        {12345678.f, "1.234568E+07"}, {0.0001f, "0.0001"}, {0.00001f, "1E-05"},   {-0.f, "0"},
        {100.f, "100"},         {-3.25f, "-3.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberFormat::ToString(c.value), c.text) << c.value;
}

TEST(NumberFormat, RejectsUnknownFormats) { EXPECT_THROW(NumberFormat::ToString(1.f, "N2"), std::invalid_argument); }

// Authored texts reach the player, so a mistake in one shows as written instead of failing.
TEST(TextFormat, FillsPlainIndicesAndLeavesEverythingElseAsWritten) {
    // Only 0 and 1 are valid indices here. {000} still reads as 0, a space, colon or comma makes a
    // placeholder plain text, and doubled braces collapse to one.
    const std::vector<std::string> two{"A", "B"};
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"{0} to {1}", "A to B"},
        {"{1}{0}{1}", "BAB"},
        {"{2} stays", "{2} stays"},
        {"{x} {} { 0}", "{x} {} { 0}"},
        {"{0:F1} {0,5}", "{0:F1} {0,5}"},
        {"{{0}} is {0}", "{0} is A"},
        {"}} and {{", "} and {"},
        {"open { and {0", "open { and {0"},
        {"a}b", "a}b"},
        {"{99999999999999999999999}", "{99999999999999999999999}"},
        {"{000}", "A"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::TextFormat::Format(c.format, two), c.expected) << c.format;
    EXPECT_EQ(Utils::TextFormat::Format("{0}", {}), "{0}");
}

// Each channel is clamped to 0..1 and multiplied by 255: 0.2 gives 51, hex 33, and 0.5 gives
// 127.5, which ties to the even 128, hex 80. Alpha never reaches the text.
TEST(ColorText, RoundsHalfToEvenAndClamps) {
    struct Case {
        Engine::Color color;
        const char* text;
    } cases[] = {
        {{1.f, 0.f, 0.f, 0.3f}, "<color=#FF0000>Boss</color>"},
        {{0.5f, 0.5f, 0.5f, 1.f}, "<color=#808080>Boss</color>"},
        {{1.2f, -0.1f, 0.f, 1.f}, "<color=#FF0000>Boss</color>"},
        {{0.f, 0.2f, 1.f, 1.f}, "<color=#0033FF>Boss</color>"},
        // Out of any int's range, or no number at all: clamped first, NaN counts as 0.
        {{1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), 1.f}, "<color=#FF0000>Boss</color>"},
        {{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
          -std::numeric_limits<float>::infinity(), 1.f},
         "<color=#FF0000>Boss</color>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Extensions::ColorText("Boss", c.color), c.text);
    EXPECT_EQ(Extensions::ColoredText("x", {0, 1, 0, 1}), Extensions::ColorText("x", {0, 1, 0, 1}));
}

TEST(RandomHelpers, RangesAndZ) {
    EXPECT_EQ(Extensions::Random({5.f, 7.f}, 0.1f, 0.1f), Engine::Vector2(0.1f, 0.1f));
    for (int i = 0; i < 200; ++i) {
        // The offsets are added to x and y, so x stays within 0.5 of 1 and y within 0.5 of 2,
        // while the incoming z of 9 is replaced by 0.
        Engine::Vector3 v = Extensions::RandomXY({1.f, 2.f, 9.f}, -0.5f, 0.5f);
        EXPECT_GE(v.x, 0.5f);
        EXPECT_LE(v.x, 1.5f);
        EXPECT_GE(v.y, 1.5f);
        EXPECT_LE(v.y, 2.5f);
        EXPECT_EQ(v.z, 0.f);
    }
    EXPECT_EQ(Extensions::ToVector3({3.f, 4.f}), Engine::Vector3(3.f, 4.f, 0.f));
}

TEST(Hashing, Sha256HexOfUtf8) {
    EXPECT_EQ(Extensions::GenerateHashedString("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
