#include "PhysicsFixture.h"
#include "content/ComponentRegistry.h"
#include "physics/HingeJoint2D.h"

namespace PhysicsTest {
namespace {

// Resolves object references by name among the objects given.
class ByName : public ObjectResolver {
public:
    std::vector<GameObject*> objects;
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
        Application::Batch batch(app);
        add(frame, "Rigidbody2D", R"({"bodyType": 2})");
        add(door, "BoxCollider2D", R"({"size": {"x": 2, "y": 0.2}, "friction": 0.1})");
        add(door, "Rigidbody2D", R"({"gravityScale": 0, "mass": 2, "collisionDetection": 1})");
        hinge = &dynamic_cast<HingeJoint2D&>(add(door, "HingeJoint2D", R"({
            "connectedBody": "frame", "anchor": {"x": -1, "y": 0},
            "useMotor": true, "motor": {"motorSpeed": 90, "maxMotorTorque": 1000},
            "useLimits": true, "limits": {"min": 0, "max": 45}})"));
        EXPECT_FALSE(hinge->IsCreated());
    }

    Rigidbody2D& body = Body(door);
    EXPECT_EQ(door.GetComponent<Collider2D>()->AttachedRigidbody(), &body);
    EXPECT_EQ(body.Mass(), 2.f);
    EXPECT_EQ(body.CollisionDetection(), CollisionDetectionMode2D::Continuous);
    EXPECT_EQ(Body(frame).BodyType(), RigidbodyType2D::Static);
    EXPECT_EQ(hinge->ConnectedBody(), &Body(frame));
    ASSERT_TRUE(hinge->IsCreated());
    Steps(50);
    EXPECT_NEAR(hinge->JointAngle(), 45.f, 1.f);
    EXPECT_NEAR(door.transform().Rotation(), 45.f, 1.f);
}

}  // namespace
}  // namespace PhysicsTest
