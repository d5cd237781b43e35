/*
 * Checks that physics components can be built from JSON fields and that bad values are refused
 * with a precise location. The first test attaches parts within a batch, in an order where some
 * come before what they depend on, and then runs the result. The second feeds one out-of-range
 * value at a time to a component's reader, repeats this through a whole template, and finally
 * simulates a shape at the permitted limit. Both find readers by type name in the component
 * registry.
 */
#include "PhysicsFixture.h"
#include "content/ComponentRegistry.h"
#include "content/ObjectTreeLoader.h"
#include "physics/HingeJoint2D.h"
#include "serialization/SerializationError.h"

namespace PhysicsTest {
namespace {

// Resolves object references by name among the objects given.
class ByName : public ObjectResolver {
public:
    std::vector<GameObject*> objects;
    // Answers at once, during the read, so the objects have to be in the list before any field
    // that refers to them. A name that matches nothing is passed over silently, and the string
    // returned by assign is ignored.
    void Request(const std::string& reference, const std::string&, std::function<std::string(GameObject&)> assign) override {
        for (GameObject* g : objects)
            if (g->Name() == reference) assign(*g);
    }
};

using Content = Fixture;

// A template lists a collider before its body and ties a motor hinge to another object; the
// parts find each other once the batch wakes them.
TEST_F(Content, TemplatesNameThePhysicsComponentsAndTheirFields) {
    ByName resolver;
    ReadOptions options;
    options.objects = &resolver;
    // Builds one component by type name, reads the same fields twice, first with the checking
    // state and then with the applying one, and attaches the component afterwards. Ownership
    // passes to the object, and the returned reference is what the caller keeps.
    auto add = [&](GameObject& g, const char* type, const char* fields) -> Component& {
        const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
        EXPECT_NE(entry, nullptr) << type;
        auto component = entry->create();
        ReadState check(options, false), apply(options, true);
        entry->read(Json::parse(fields), *component, check);
        entry->read(Json::parse(fields), *component, apply);
        return g.AttachComponent(std::move(component));
    };
    GameObject& frame = Object("frame", {0.f, 0.f});
    GameObject& door = Object("door", {1.f, 0.f});
    resolver.objects = {&frame, &door};
    HingeJoint2D* hinge = nullptr;
    {
        // Holds back the waking of the parts until the inner block ends. This lets the door's
        // collider come before its body, and the hinge is not yet created at the check inside the
        // block.
        Application::Batch batch(app);
        add(frame, "Rigidbody2D", R"({"bodyType": 2})");
        add(door, "BoxCollider2D", R"({"size": {"x": 2, "y": 0.2}, "friction": 0.1})");
        // Gravity is off, so the motor alone turns the door.
        add(door, "Rigidbody2D", R"({"gravityScale": 0, "mass": 2, "collisionDetection": 1})");
        // The door's centre is at x = 1 and the anchor at -1 in its own space, which puts the pin
        // at the origin, where the frame stands. The cast throws if the registry built another
        // type.
        hinge = &dynamic_cast<HingeJoint2D&>(add(door, "HingeJoint2D", R"({
            "connectedBody": "frame", "anchor": {"x": -1, "y": 0},
            "useMotor": true, "motor": {"motorSpeed": 90, "maxMotorTorque": 1000},
            "useLimits": true, "limits": {"min": 0, "max": 45}})"));
        EXPECT_FALSE(hinge->IsCreated());
    }

    Rigidbody2D& body = Body(door);
    // The collider was attached first, so this link can have been made only once the body was
    // there.
    EXPECT_EQ(door.GetComponent<Collider2D>()->AttachedRigidbody(), &body);
    EXPECT_EQ(body.Mass(), 2.f);
    EXPECT_EQ(body.CollisionDetection(), CollisionDetectionMode2D::Continuous);
    EXPECT_EQ(Body(frame).BodyType(), RigidbodyType2D::Static);
    EXPECT_EQ(hinge->ConnectedBody(), &Body(frame));
    ASSERT_TRUE(hinge->IsCreated());
    Steps(50);
    // At 90 degrees per second, the 50 steps, one second, would turn the door by 90 degrees; the
    // upper limit stops it at 45 about halfway through.
    EXPECT_NEAR(hinge->JointAngle(), 45.f, 1.f);
    EXPECT_NEAR(door.transform().Rotation(), 45.f, 1.f);
}

// Every authored physics value is finite and in a sane range before Box2D sees it.
TEST_F(Content, PhysicsValuesOutsideTheirRangeFailTheLoadNamingTheField) {
    // One component type, fields with a single bad value, and the path the error must report.
    // Nested values use dots and array elements an index, as in "points[2].y".
    struct Case {
        const char* type;
        const char* fields;
        const char* field;
    };
    // The values fail in different ways: 3.5e38 is beyond what a float can hold, 3e38 fits but is
    // far out of range, and others are merely negative where that makes no sense, such as a radius
    // of -1.
    const Case cases[] = {
        {"CircleCollider2D", R"({"radius": 3.5e38})", "radius"},
        {"CircleCollider2D", R"({"radius": -1})", "radius"},
        {"CircleCollider2D", R"({"offset": {"x": 0, "y": 1e20}})", "offset.y"},
        {"BoxCollider2D", R"({"size": {"x": 1e30, "y": 1}})", "size.x"},
        {"BoxCollider2D", R"({"friction": -0.5})", "friction"},
        {"CapsuleCollider2D", R"({"size": {"x": 1, "y": 1e9}})", "size.y"},
        {"PolygonCollider2D", R"({"points": [{"x": 0, "y": 0}, {"x": 1, "y": 0}, {"x": 0, "y": 3e38}]})", "points[2].y"},
        {"Rigidbody2D", R"({"mass": 1e30})", "mass"},
        {"Rigidbody2D", R"({"gravityScale": -1e20})", "gravityScale"},
        {"Rigidbody2D", R"({"velocity": {"x": 1e10, "y": 0}})", "velocity.x"},
        {"HingeJoint2D", R"({"anchor": {"x": 1e9, "y": 0}})", "anchor.x"},
        {"HingeJoint2D", R"({"motor": {"motorSpeed": 1e20}})", "motor.motorSpeed"},
        {"HingeJoint2D", R"({"motor": {"maxMotorTorque": -1}})", "motor.maxMotorTorque"},
        {"HingeJoint2D", R"({"limits": {"min": -1e30, "max": 0}})", "limits.min"},
        {"SliderJoint2D", R"({"limits": {"min": 0, "max": 1e7}})", "limits.max"},
        {"SliderJoint2D", R"({"connectedAnchor": {"x": 0, "y": -2e4}})", "connectedAnchor.y"},
    };
    for (const Case& c : cases) {
        const ComponentRegistry::Entry* entry = ComponentRegistry::Find(c.type);
        ASSERT_NE(entry, nullptr) << c.type;
        auto component = entry->create();
        // The checking state suffices: a bad value has to be refused before anything is applied.
        ReadState check({}, false);
        try {
            entry->read(Json::parse(c.fields), *component, check);
            // Reached if the reader accepted the value. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << c.type << " took " << c.fields;
        } catch (const SerializationError& e) {
            EXPECT_EQ(e.Path(), c.field) << e.what();
        }
    }

    // Through a whole template: the error names the file, the object, the component and the field,
    // and nothing of the template is left in the scene.
    const Json enemy = Json::parse(R"({"name": "Enemy", "position": {"x": 1, "y": 2},
        "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D", "fields": {"radius": 3.5e38}}]})");
    size_t before = app.Scenes().ActiveScene().RootObjects().size();
    try {
        ObjectTreeLoader::Instantiate(enemy, "templates/enemies/Enemy.json", app.Scenes().ActiveScene(), nullptr, nullptr);
        ADD_FAILURE() << "the template loaded";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.File(), "templates/enemies/Enemy.json");
        EXPECT_EQ(e.Field(), "radius");
        EXPECT_NE(std::string(e.what()).find("CircleCollider2D"), std::string::npos) << e.what();
    }
    // Frames are run before counting, so that both a leftover object and one whose removal is put
    // off would be settled by then.
    app.RunFrames(2);
    EXPECT_EQ(app.Scenes().ActiveScene().RootObjects().size(), before);

    // The bounds themselves build and simulate.
    GameObject& big = Object("big", {0.f, 0.f});
    {
        Application::Batch batch(app);
        auto collider = ComponentRegistry::Find("CircleCollider2D")->create();
        ReadState apply({}, true);
        // The radius of 1e4 is accepted here, while the table above holds values that are refused;
        // together they mark the range from both sides.
        ComponentRegistry::Find("CircleCollider2D")->read(Json::parse(R"({"radius": 1e4})"), *collider, apply);
        big.AttachComponent(std::move(collider));
        big.AddComponent<Rigidbody2D>();
    }
    Steps(5);
    // Guards against infinity or NaN, which a shape this large could bring into the solver through
    // its mass.
    EXPECT_TRUE(std::isfinite(big.transform().Position().y));
}

}  // namespace
}  // namespace PhysicsTest
