/*
 * Sets up a fresh engine application and physics world for one test and gives tests short ways to
 * build bodies, run fixed steps and look back at the contacts. A test places objects, attaches
 * recorders to those it cares about, and then advances time with Steps. During those frames the
 * recorders append to the log owned by the fixture, which Count and IndexOf read afterwards. The
 * log is shared, so its order is the order of callbacks across the recorded objects.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/GameObject.h"
#include "physics/BoxCollider2D.h"
#include "physics/CircleCollider2D.h"
#include "physics/Collision2D.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody2D.h"

namespace PhysicsTest {

using namespace Engine;

// Writes every contact callback of its object into a shared log ("ball+zone" is an enter of the
// zone heard by the ball, "ball-zone" an exit, "ball*floor" a collision enter, "ball/floor" a
// collision exit) and runs optional reactions.
class Recorder : public Component, public ITriggerHandler2D, public ICollisionHandler2D {
public:
    explicit Recorder(std::vector<std::string>& log) : _log(log) {}
    std::function<void(Collider2D&)> onTriggerEnter;
    std::function<void(const Collision2D&)> onCollisionEnter;
    // Filled together with worldLocked, one entry per callback of this recorder, so equal indices
    // describe the same callback. The log has no such match, because other recorders write there
    // too.
    std::vector<FramePhase> phases;
    std::vector<bool> worldLocked;

    void OnTriggerEnter2D(Collider2D& other) override {
        Note("+", other.gameObject().Name());
        // The entry is logged before the reaction runs, so whatever the reaction sets off appears
        // later in the log. An unset std::function would throw when called, hence the test.
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit2D(Collider2D& other) override { Note("-", other.gameObject().Name()); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        Note("*", c.gameObject().Name());
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionExit2D(const Collision2D& c) override { Note("/", c.gameObject().Name()); }

private:
    void Note(const char* kind, const std::string& other) {
        _log.push_back(gameObject().Name() + kind + other);
        auto& app = Application::Current();
        phases.push_back(app.CurrentPhase());
        worldLocked.push_back(app.GetService<PhysicsWorld>().IsStepping());
    }
    std::vector<std::string>& _log;
};

class Fixture : public ::testing::Test {
protected:
    Application app;
    // Initialised from app, so it must stay declared after it.
    PhysicsWorld& world = app.GetService<PhysicsWorld>();
    std::vector<std::string> log;

    // Runs 1/60 s frames until exactly n fixed steps have run.
    void Steps(int n) {
        // The small margin absorbs rounding in the summed time: without it a clock that ends a
        // hair below n steps would cause one step too many. The loop advances whole frames, and a
        // frame shorter than the fixed step may pass without any physics.
        double target = app.Time().fixedTime + n * static_cast<double>(app.Time().fixedDeltaTime) - 1e-6;
        while (app.Time().fixedTime < target) app.Step();
    }

    GameObject& Object(const std::string& name, Vector2 position, int layer = 0) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(position);
        g->SetLayer(layer);
        return *g;
    }
    // A static box (no body).
    GameObject& Wall(const std::string& name, Vector2 position, Vector2 size, int layer = 0) {
        GameObject& g = Object(name, position, layer);
        g.AddComponent<BoxCollider2D>(size);
        return g;
    }
    GameObject& Zone(const std::string& name, Vector2 position, Vector2 size, int layer = 0) {
        GameObject& g = Object(name, position, layer);
        g.AddComponent<BoxCollider2D>(size).SetIsTrigger(true);
        return g;
    }
    GameObject& Ball(const std::string& name, Vector2 position, float radius = 0.25f, int layer = 0) {
        GameObject& g = Object(name, position, layer);
        g.AddComponent<Rigidbody2D>();
        g.AddComponent<CircleCollider2D>(radius);
        return g;
    }
    GameObject& Crate(const std::string& name, Vector2 position, Vector2 size = {0.5f, 0.5f},
                      RigidbodyType2D type = RigidbodyType2D::Dynamic) {
        GameObject& g = Object(name, position);
        g.AddComponent<Rigidbody2D>(type);
        g.AddComponent<BoxCollider2D>(size);
        return g;
    }
    Recorder& Record(GameObject& g) { return g.AddComponent<Recorder>(log); }

    size_t Count(const std::string& entry) const { return static_cast<size_t>(std::count(log.begin(), log.end(), entry)); }
    // Gives the first occurrence, or -1 if there is none. Check for -1 before comparing two
    // positions, since a missing entry would look like the earliest.
    ptrdiff_t IndexOf(const std::string& entry) const {
        auto it = std::find(log.begin(), log.end(), entry);
        return it == log.end() ? -1 : it - log.begin();
    }
};

// Keeps the order found and adds one name per collider, so an object found through two colliders
// is listed twice.
inline std::vector<std::string> Names(const std::vector<Collider2D*>& found) {
    std::vector<std::string> out;
    for (Collider2D* c : found) out.push_back(c->gameObject().Name());
    return out;
}

// The object must have a Rigidbody2D, because the pointer is dereferenced unchecked; a Wall or
// Zone has none.
inline Rigidbody2D& Body(GameObject& g) { return *g.GetComponent<Rigidbody2D>(); }

}  // namespace PhysicsTest
