/*
 * Builds object trees from template and scene JSON and checks what the game sees of them: poses,
 * components, references between objects, the order of Awake, and the errors for bad files. The
 * test components and the record register under their own type names, which the JSON then uses. A
 * fixture writes a turret template and its record into a temporary folder and points the
 * ContentService there; tests add files of their own. Scene loads only finish while the
 * application is stepped, whereas Instantiate gives its object or its error at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ComponentRegistry.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "engine/content/ContentTestSupport.h"
#include "serialization/Record.h"
#include "serialization/RecordRef.h"
#include "serialization/RecordRegistry.h"

using namespace Engine;

namespace {

// Counts the Awake calls of Spinner and Linker together; Marker does not count. SetUp sets it back
// to zero, as it would otherwise carry over from test to test.
int g_awakes = 0;

struct Spinner : Component {
    // The default matters: a Spinner without fields in the JSON keeps 1, and the scene test looks
    // for that value.
    float speed = 1.f;
    Color tint;
    template <class V>
    void VisitFields(V& v) {
        v("speed", speed);
        v("tint", tint);
    }
    void Awake() override { ++g_awakes; }
};
ENGINE_REGISTER_COMPONENT(Spinner, "TestSpinner");

// Holds a reference to a template. In the fixture the record names the Turret template, whose
// Linker names this record again, so the two files refer to each other by id.
struct TurretConfig : Record {
    float range = 0.f;
    TemplateRef shot;
    template <class V>
    void VisitFields(V& v) {
        v("range", range);
        v("shot", shot);
    }
};
ENGINE_REGISTER_RECORD(TurretConfig, "TestTurretConfig");

// Looks at what it points to from its Awake: everything of its tree must exist by then.
struct Linker : Component {
    // Filled from text in the JSON, which is either an object's id, such as "barrel", or a path
    // that starts at the name of the root, such as "Turret/Base".
    Handle<GameObject> target;
    // The text names an object, and the handle gets the Spinner on it; an object without one is a
    // load error.
    Handle<Spinner> spinner;
    std::vector<Handle<GameObject>> chain;
    RecordRef<TurretConfig> config;
    std::string label;
    bool targetAtAwake = false;
    // Stays 0 when the Spinner was not there at Awake. 5 or 1 shows that it existed and had its
    // fields by then.
    float spinnerSpeedAtAwake = 0.f;
    template <class V>
    void VisitFields(V& v) {
        v("target", target);
        v("spinner", spinner);
        v("chain", chain);
        v("config", config);
        v("label", label);
    }
    void Awake() override {
        ++g_awakes;
        targetAtAwake = target.IsAlive();
        // The check comes first because reaching through an empty handle throws.
        if (spinner) spinnerSpeedAtAwake = spinner->speed;
    }
};
ENGINE_REGISTER_COMPONENT(Linker, "TestLinker");

struct Marker : Component {};
ENGINE_REGISTER_COMPONENT(Marker, "TestMarker");

// The Linker sits on the root and points down to the last object built.
const char* kTurret = R"({
  "name": "Turret", "layer": 3, "tag": "enemy",
  "position": {"x": 1, "y": 2}, "rotation": 90, "scale": {"x": 2, "y": 2, "z": 1},
  "components": [{"type": "TestLinker", "fields": {
      "target": "barrel", "spinner": "Turret/Base/Barrel", "chain": ["Turret", "Turret/Base"],
      "config": "turret", "label": "t1", "unknown": 5}}],
  "children": [
    {"name": "Base", "children": [
      {"name": "Barrel", "id": "barrel", "components": [{"type": "TestSpinner", "fields": {"speed": 5, "tint": "#FF0000"}}]}]},
    {"name": "Off", "active": false, "components": [{"type": "TestSpinner"}, {"type": "TestMarker", "enabled": false}]}
  ]})";

// Member order matters here. The content reference is taken from app, so app must be built before
// it, and app is destroyed before the folder its files came from.
class ObjectTree : public ::testing::Test {
protected:
    void SetUp() override {
        g_awakes = 0;
        log.SetSilent(true);
        TestFiles::Write(dir / "content/templates/Turret.json", kTurret);
        // The id of a record is its file name without the ending, "turret", which is what the
        // Linker's "config" asks for.
        TestFiles::Write(dir / "content/records/turret.json", R"({"type":"TestTurretConfig","range":4.5,"shot":"Turret"})");
        content.Configure({dir / "content", "", dir / "player"});
    }
    // Replaces a template of the same id on disk. One that the service has already loaded is read
    // anew after another Configure.
    void WriteTemplate(const std::string& id, const std::string& text) {
        TestFiles::Write(dir / ("content/templates/" + id + ".json"), text);
    }

    LogCapture log;
    TestFiles::TempDir dir;
    Application app;
    ContentService& content = app.GetService<ContentService>();
};

}  // namespace

TEST_F(ObjectTree, InstantiateBuildsTheWholeTreeBeforeAnyAwakeAndResolvesReferences) {
    GameObject* holder = GameObject::Create("Holder");
    // Moves the parent away from the origin so that local and world position differ: the
    // template's (1, 2) becomes (11, 2) in the world.
    holder->transform().SetPosition({10.f, 0.f, 0.f});

    GameObject* turret = content.Instantiate("Turret", holder);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(&turret->transform().Parent()->gameObject(), holder);
    EXPECT_EQ(turret->transform().LocalPosition(), Vector3(1.f, 2.f, 0.f));
    EXPECT_EQ(turret->transform().Position(), Vector3(11.f, 2.f, 0.f));
    EXPECT_FLOAT_EQ(turret->transform().LocalRotation(), 90.f);
    EXPECT_EQ(turret->transform().LocalScale(), Vector3(2.f, 2.f, 1.f));
    EXPECT_EQ(turret->Layer(), 3);
    EXPECT_EQ(turret->Tag(), "enemy");

    auto* linker = turret->GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    // Find takes a path below the object it is called on, so "Turret" is left out here, unlike in
    // the references of the JSON.
    GameObject* barrel = &turret->transform().Find("Base/Barrel")->gameObject();
    EXPECT_EQ(linker->target.Get(), barrel);
    EXPECT_EQ(linker->spinner.Get(), barrel->GetComponent<Spinner>());
    ASSERT_EQ(linker->chain.size(), 2u);
    EXPECT_EQ(linker->chain[0].Get(), turret);
    EXPECT_EQ(linker->chain[1].Get(), &turret->transform().Find("Base")->gameObject());
    EXPECT_EQ(linker->label, "t1");
    EXPECT_TRUE(linker->targetAtAwake);
    // The 5 comes from the file and the default is 1, so the Spinner's fields were read before the
    // Linker woke, although it sits further down the tree.
    EXPECT_EQ(linker->spinnerSpeedAtAwake, 5.f);
    // The colour text has no alpha, which then comes out as 1.
    EXPECT_EQ(barrel->GetComponent<Spinner>()->tint, Color(1.f, 0.f, 0.f, 1.f));

    // The record reference is the database's one shared record.
    ASSERT_TRUE(linker->config);
    // Compares addresses: an equal copy of the record would not pass.
    EXPECT_EQ(linker->config.Get(), content.Records().Get<TurretConfig>("turret").get());

    // The switched-off object's components exist but do not wake; a disabled one stays disabled.
    GameObject* off = &turret->transform().Find("Off")->gameObject();
    EXPECT_FALSE(off->ActiveSelf());
    EXPECT_FALSE(off->GetComponent<Spinner>()->IsAwake());
    EXPECT_FALSE(off->GetComponent<Marker>()->Enabled());
    // The Linker on the root and the Spinner on Barrel. The Spinner on Off stays asleep, and
    // Marker does not count itself.
    EXPECT_EQ(g_awakes, 2);

    // A second instance points into itself, not into the first.
    GameObject* second = content.Instantiate(content.Records().Get<TurretConfig>("turret")->shot);
    ASSERT_NE(second, nullptr);
    // No parent was given, so the new object is a root.
    EXPECT_EQ(second->transform().Parent(), nullptr);
    EXPECT_EQ(second->GetComponent<Linker>()->target.Get(), &second->transform().Find("Base/Barrel")->gameObject());
}

TEST_F(ObjectTree, TheAwaitableFormIsCompleteWhenItReturns) {
    Task<GameObject*> made = content.InstantiateAsync(TemplateRef("Turret"));
    // No frame is stepped in between, so the work must be done inside the call itself.
    ASSERT_EQ(made.Status(), TaskStatus::Succeeded);
    EXPECT_EQ(made.Result()->Name(), "Turret");

    Task<GameObject*> missing = content.InstantiateAsync("Nothing");
    // The error does not leave the call. The task keeps it and throws it when the result is asked
    // for.
    ASSERT_EQ(missing.Status(), TaskStatus::Faulted);
    EXPECT_THROW(missing.Result(), LoadError);
}

TEST_F(ObjectTree, LoadErrorsNameTheFileTheObjectAndTheFieldAndLeaveNothingBehind) {
    // File, subject and field must match exactly, while the problem only has to occur somewhere in
    // the message.
    struct Case {
        const char* json;
        const char* subject;
        const char* field;
        const char* problem;
    };
    // The subject is the path from the root of the template, "R/A/B" for a grandchild. The field
    // counts from there: a misfit inside a component's fields is named by that field alone,
    // "speed", while a bad entry in the list belongs to the object and keeps its index,
    // "components[1].type".
    const Case cases[] = {
        {R"({"name":"R","children":[{"name":"A","children":[{"name":"B","components":[
             {"type":"TestSpinner","fields":{"speed":"fast"}}]}]}]})",
         "object 'R/A/B', component 'TestSpinner'", "speed", "expected a number"},
        {R"({"name":"R","components":[{"type":"TestSpinner"},{"type":"Nope"}]})", "object 'R'", "components[1].type",
         "unknown component type 'Nope'"},
        // The first misfit in reading order is the one named, whichever kind it is.
        {R"({"name":"R","components":[{"type":"TestSpinner","fields":{"speed":"fast"}},{"type":"Nope"}]})",
         "object 'R', component 'TestSpinner'", "speed", "expected a number"},
        {R"({"name":"R","components":[{"type":"TestSpinner"}],"children":[{"name":"C","components":{}}]})",
         "object 'R/C'", "components", "expected a list"},
        {R"({"name":"R","components":[{"type":"TestLinker","fields":{"target":"R/Missing"}}]})",
         "object 'R', component 'TestLinker'", "target", "no object 'R/Missing'"},
        {R"({"name":"R","components":[{"type":"TestLinker","fields":{"spinner":"R"}}]})",
         "object 'R', component 'TestLinker'", "spinner", "has no component"},
        {R"({"name":"R","components":[{"type":"TestLinker","fields":{"chain":["R", 3]}}]})",
         "object 'R', component 'TestLinker'", "chain[1]", "expected an object reference"},
        {R"({"name":"R","components":[{"type":"TestLinker","fields":{"config":"nobody"}}]})",
         "object 'R', component 'TestLinker'", "config", "no record has the id 'nobody'"},
        {R"({"name":"R","children":[{"name":"C","position":{"x":0,"y":"up"}}]})", "object 'R/C'", "position.y",
         "expected a number"},
        {R"({"name":"R","id":"x","children":[{"name":"C","id":"x"}]})", "object 'R/C'", "id", "used twice"},
        {R"({"name":"R","layer":40})", "object 'R'", "layer", "0 to 31"},
        {R"({"name":"R","children":{"name":"C"}})", "object 'R'", "children", "expected a list"},
    };
    for (const Case& c : cases) {
        WriteTemplate("Bad", c.json);
        // Each turn writes another text under the same id. Configuring again makes the service
        // forget the one it loaded before.
        content.Configure({dir / "content", "", dir / "player"});
        // Taken before the first attempt, so an object left behind by either attempt shows as a
        // difference.
        size_t objects = app.Scenes().ActiveScene().ObjectCount();
        // The second try finds the template already loaded and must fail the same way.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                content.Instantiate("Bad");
                ADD_FAILURE() << "no error for " << c.json;
            } catch (const LoadError& e) {
                EXPECT_EQ(e.File(), "templates/Bad.json");
                EXPECT_EQ(e.Subject(), c.subject) << e.what();
                EXPECT_EQ(e.Field(), c.field) << e.what();
                EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(std::string("field '") + c.field + "'"), std::string::npos)
                    << e.what();
            }
            EXPECT_EQ(app.Scenes().ActiveScene().ObjectCount(), objects) << c.json;
            // Some cases have a sound Spinner ahead of the misfit. It must not have woken, so the
            // error has to come before any Awake.
            EXPECT_EQ(g_awakes, 0) << c.json;
        }
    }
}

TEST_F(ObjectTree, TemplatesLoadedAheadMakeTheSameInstancesAndLeaveTheirProblemsToInstantiate) {
    // Enough templates for the parsing to be shared among threads; each says which file it is.
    std::vector<std::string> ids;
    for (int i = 0; i < 24; ++i) {
        std::string text = kTurret;
        // Replaces the four characters of "t1" with its quotes, so template 3 carries the label
        // "copy3" and is otherwise the same tree.
        text.replace(text.find("\"t1\""), 4, "\"copy" + std::to_string(i) + "\"");
        ids.push_back("Copy" + std::to_string(i));
        WriteTemplate(ids.back(), text);
    }
    WriteTemplate("Bad", R"({"name":"R","layer":40})");
    WriteTemplate("Broken", "{ not json");
    std::vector<std::string> asked = ids;
    // Preparing must put up with everything here: a template with a bad value, one that is no
    // JSON, an unknown id, an empty one, a path out of the folder, and an id asked for twice.
    asked.insert(asked.end(), {"Bad", "Broken", "Nothing", "", "../outside", "Copy3"});
    content.PrepareTemplates(asked);

    for (int i = 0; i < 24; ++i) {
        GameObject* made = content.Instantiate(ids[static_cast<size_t>(i)]);
        ASSERT_NE(made, nullptr);
        auto* linker = made->GetComponent<Linker>();
        ASSERT_NE(linker, nullptr);
        // The label belongs to one file, so a result stored under the wrong id would show here.
        EXPECT_EQ(linker->label, "copy" + std::to_string(i));
        // Each instance must point at its own barrel, as with templates that were not loaded
        // ahead.
        EXPECT_EQ(linker->target.Get(), &made->transform().Find("Base/Barrel")->gameObject());
    }
    // The call that prepared them stayed quiet, and the error comes only now, when one of them is
    // asked for.
    for (const char* id : {"Bad", "Broken", "Nothing", "", "../outside"})
        EXPECT_THROW(content.Instantiate(id), LoadError) << id;
}

TEST_F(ObjectTree, ContentScenesLoadInSingleModeAndKeepObjectsMarkedToSurvive) {
    TestFiles::Write(dir / "content/scenes/First.json", R"({"objects":[
        {"name":"Keeper","components":[{"type":"TestSpinner","fields":{"speed":3}}]},
        {"name":"Local","children":[{"name":"Child"}]}]})");
    TestFiles::Write(dir / "content/scenes/Second.json", R"({"objects":[
        {"name":"Root","components":[{"type":"TestLinker","fields":{"target":"Root/Leaf","spinner":"Other"}}],
         "children":[{"name":"Leaf"}]},
        {"name":"Other","components":[{"type":"TestSpinner"}]}]})");

    auto first = app.Scenes().LoadScene("First", SceneSource::Content);
    // The load is only requested above. Stepping the application carries it out, and the operation
    // says when it is done.
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return first->IsDone(); }));
    ASSERT_TRUE(first->Succeeded()) << first->Error();
    Scene& scene = app.Scenes().ActiveScene();
    EXPECT_EQ(scene.Name(), "First");
    GameObject* keeper = scene.FindObject("Keeper");
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(keeper->GetComponent<Spinner>()->IsAwake());
    // A handle rather than a pointer, since the object goes away with the next scene and the test
    // asks about it afterwards.
    Handle<GameObject> local = scene.FindObject("Local");
    ASSERT_TRUE(local);
    // Moves the object to the persistent scene, which a single load does not clear.
    GameObject::DontDestroyOnLoad(keeper);

    auto second = app.Scenes().LoadScene("Second", SceneSource::Content);
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return second->IsDone(); }));
    ASSERT_TRUE(second->Succeeded()) << second->Error();
    EXPECT_FALSE(local);
    Handle<GameObject> kept = keeper;
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetScene(), &app.Scenes().PersistentScene());
    EXPECT_EQ(kept->GetComponent<Spinner>()->speed, 3.f);
    GameObject* root = app.Scenes().ActiveScene().FindObject("Root");
    ASSERT_NE(root, nullptr);
    auto* linker = root->GetComponent<Linker>();
    EXPECT_EQ(linker->target.Get(), &root->transform().Find("Leaf")->gameObject());
    // "Other" is a second root of the same scene, so references reach beyond the tree they are
    // written in.
    EXPECT_EQ(linker->spinner.Get(), app.Scenes().ActiveScene().FindObject("Other")->GetComponent<Spinner>());
    // "Other" comes after "Root" in the file and gives no speed. Reading its default 1 rather than
    // 0 shows that the whole scene was built before its first Awake.
    EXPECT_EQ(linker->spinnerSpeedAtAwake, 1.f);
}

TEST_F(ObjectTree, AFailedSceneLoadNamesTheProblemAndKeepsTheCurrentScene) {
    TestFiles::Write(dir / "content/scenes/Good.json", R"({"objects":[{"name":"Stays"}]})");
    TestFiles::Write(dir / "content/scenes/Broken.json",
                     R"({"objects":[{"name":"A","components":[{"type":"TestSpinner","fields":{"speed":[]}}]}]})");
    auto good = app.Scenes().LoadScene("Good", SceneSource::Content);
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return good->IsDone(); }));
    // A file with a bad value, a file that does not exist, and a key that leads out of the scenes
    // folder. All three fail through the operation, without an exception reaching the caller.
    for (const char* key : {"Broken", "Missing", "../Good"}) {
        auto broken = app.Scenes().LoadScene(key, SceneSource::Content);
        ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return broken->IsDone(); }));
        EXPECT_FALSE(broken->Succeeded()) << key;
        // The message repeats the key as it was asked for, so the last one reads
        // "scenes/../Good.json".
        EXPECT_NE(broken->Error().find(std::string("scenes/") + key + ".json"), std::string::npos) << broken->Error();
        EXPECT_NE(app.Scenes().ActiveScene().FindObject("Stays"), nullptr);
    }
    auto broken = app.Scenes().LoadScene("Broken", SceneSource::Content);
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return broken->IsDone(); }));
    EXPECT_NE(broken->Error().find("object 'A', component 'TestSpinner', field 'speed'"), std::string::npos)
        << broken->Error();
    // The Spinner of the broken scene never woke, and the good scene has no component that counts.
    EXPECT_EQ(g_awakes, 0);
}

TEST(InstalledContent, TheBootSceneLoads) {
    LogCapture log;
    TestFiles::TempDir dir;
    Application app;
    auto& content = app.GetService<ContentService>();
    content.Configure({{}, "", dir.Path()});
    auto load = app.Scenes().LoadScene("Boot", SceneSource::Content);
    ASSERT_TRUE(ContentTest::StepUntil(app, [&] { return load->IsDone(); }));
    ASSERT_TRUE(load->Succeeded()) << load->Error();
    auto roots = app.Scenes().ActiveScene().RootObjects();
    // Stops the test here if there is no root, as front() on an empty list is undefined.
    ASSERT_FALSE(roots.empty());
    EXPECT_GT(roots.front()->transform().ChildCount(), 0u);
    // The installed catalog lists the scene with its true size and hash.
    const CatalogFile* boot = content.Catalog().FindFile("scenes/Boot.json");
    ASSERT_NE(boot, nullptr);
    // Read straight from the disk, so the catalog entry is compared with the file itself and not
    // with what the service loaded.
    std::string text = TestFiles::Read(ContentService::DefaultContentRoot() / "scenes/Boot.json");
    EXPECT_EQ(boot->size, text.size());
    EXPECT_EQ(boot->sha256, Sha256::HexOf(text));
}

TEST(ComponentTypes, EachLibraryListsItsOwnComponentsAndTheNameComesFromTheRegistry) {
    // An engine component is found without any program registering it, and this file's
    // own components through the list the build wrote for this executable.
    ASSERT_NE(ComponentRegistry::Find("Camera"), nullptr);
    ASSERT_NE(ComponentRegistry::Find("TestMarker"), nullptr);
    // Not attached to any object: the type name must be available from the component alone.
    Spinner spinner;
    EXPECT_EQ(spinner.TypeName(), "TestSpinner");
    struct Unlisted : Component {};
    Unlisted unlisted;
    // Without a registration the name is derived from the C++ type. Only a part is compared,
    // because the full text may carry more than the struct's name.
    EXPECT_NE(unlisted.TypeName().find("Unlisted"), std::string::npos);
}
