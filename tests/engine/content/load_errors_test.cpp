/*
 * Feeds the content loaders JSON they must refuse and checks that the LoadError names the file
 * and, where one value is to blame, the path of its field. A table pairs each text with the kind
 * of file it is written as, and the kind also carries the call that makes the game read that file.
 * Every case gets its own temporary folder and its own Application, so nothing loaded for one case
 * can answer for the next. Three texts nested 100000 levels deep are built in code and join the
 * same table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "animation/AnimationClipLibrary.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/Scene.h"
#include "engine/serialization/TestFiles.h"
#include "serialization/Record.h"
#include "serialization/RecordRegistry.h"
#include "serialization/SerializationError.h"

using namespace Engine;

namespace {

// One float and one int, so the table can offer numbers that are valid JSON but too large for the
// member that receives them.
struct RangeRecord : Record {
    float weight = 0.f;
    int count = 0;
    template <class V>
    void VisitFields(V& v) {
        v("weight", weight);
        v("count", count);
    }
};
ENGINE_REGISTER_RECORD(RangeRecord, "TestRangeRecord");

// Each kind of authored JSON file, read the way the game reads it.
struct Kind {
    const char* file;
    // Must go far enough to read the file, because the test expects the LoadError to come out of
    // this very call.
    std::function<void(Application&)> load;
};

// Asking for the record database is enough to make the bad file throw; no record id is needed.
const Kind kRecord{"records/Thing.json", [](Application& app) { app.GetService<ContentService>().Records(); }};
const Kind kTemplate{"templates/Thing.json", [](Application& app) {
                         app.GetService<ContentService>().InstantiateInScene("Thing", app.Scenes().ActiveScene());
                     }};
const Kind kScene{"scenes/Thing.json", [](Application& app) {
                      app.GetService<ContentService>().BuildScene("Thing", app.Scenes().ActiveScene());
                  }};
const Kind kClip{"animations/Thing.json", [](Application& app) { app.GetService<AnimationClipLibrary>().LoadContent(); }};

}  // namespace

TEST(LoadErrors, EveryJsonFailureOfEveryContentFileNamesTheFileAndTheField) {
    struct Case {
        const Kind& kind;
        // Borrowed, not copied: the text has to outlive the case.
        const char* text;
        const char* field;  // "" when the document as a whole is unreadable
    };
    // The size of a number decides which expectation applies. 1e999 is beyond a double, so the
    // document itself is refused and the field is empty. 1e300 fits a double but not a float,
    // whose limit is about 3.4e38, so the field that was to hold it is named; 1e39 is just past
    // the same limit.
    const Case cases[] = {
        // What the parser refuses, for every kind of file.
        {kRecord, "{", ""},
        {kTemplate, "[1, 2", ""},
        {kScene, "{} {}", ""},
        {kClip, "\"\xff\"", ""},
        {kRecord, R"({"type": "TestRangeRecord", "weight": 1e999})", ""},
        {kTemplate, R"({"name": "A", "position": {"x": -1e400}})", ""},
        {kScene, R"({"objects": [], "n": 1e999})", ""},
        {kClip, R"({"length": 1e999})", ""},
        // Numbers a field cannot hold, and values of the wrong type.
        {kRecord, R"({"type": "TestRangeRecord", "weight": 1e300})", "weight"},
        {kRecord, R"({"type": "TestRangeRecord", "count": 1e12})", "count"},
        {kRecord, R"({"type": "TestRangeRecord", "weight": "heavy"})", "weight"},
        {kTemplate, R"({"name": "A", "position": {"x": 1e39}})", "position.x"},
        {kTemplate, R"({"name": 5})", "name"},
        {kScene, R"({"objects": 3})", "objects"},
        {kClip, R"({"length": 1e39})", "clip.length"},
        {kClip, R"({"clips": [{"name": "a", "length": 1, "curves": [{"property": "rotation", "keys": [[0, 1e300]]}]}]})",
         "clips[0].curves[0].keys[0][1]"},
    };
    // Nesting without end: refused with the file named, never taken down the stack.
    std::string deepTree = R"({"name": "A")";
    std::string deepPoints = "0";
    // Leaves every level open and the next loop closes them. With two turns instead of 100000 the
    // tree would be A holding A holding A: two "children" lists opened here, two "}]" added below,
    // and a last "}" for the root.
    for (int i = 0; i < 100000; ++i) {
        deepTree += R"(, "children": [{"name": "A")";
        deepPoints = "[" + deepPoints;
    }
    for (int i = 0; i < 100000; ++i) deepTree += "}]";
    deepTree += "}";
    for (int i = 0; i < 100000; ++i) deepPoints += "]";
    const std::string deepCollider =
        R"({"name": "A", "components": [{"type": "PolygonCollider2D", "fields": {"points": )" + deepPoints + "}}]}";
    const std::string deepScene = R"({"objects": [)" + deepTree + "]}";
    struct Deep {
        const Kind& kind;
        const std::string& text;
        const char* field;
    };
    // The expected field is short even at this depth, not a path with one step per level.
    const Deep deep[] = {{kTemplate, deepTree, "children"}, {kScene, deepScene, "children"},
                         {kTemplate, deepCollider, "points[0]"}};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The pointers stay good because the strings are not changed after this and live until the
    // test ends.
    for (const Deep& d : deep) all.push_back({d.kind, d.text.c_str(), d.field});
    for (const Case& c : all) {
        TestFiles::TempDir root;
        // The relative path that places the file is also the name the error must report.
        TestFiles::Write(root / c.kind.file, c.text);
        Application app;
        app.GetService<ContentService>().Configure({root.Path(), "", root / "data"});
        try {
            c.kind.load(app);
            ADD_FAILURE() << c.kind.file << " loaded " << c.text;
        } catch (const LoadError& e) {
            EXPECT_EQ(e.File(), c.kind.file) << e.what();
            EXPECT_EQ(e.Field(), c.field) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.kind.file), std::string::npos) << e.what();
        }
    }
}
