#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/Application.h"
#include "core/Event.h"
#include "core/Object.h"
#include "physics/FlatKeyTable.h"
#include "physics/PhysicsTypes.h"

class b2Body;
class b2Contact;
class b2Fixture;
class b2Joint;
class b2Shape;
class b2World;
struct b2Transform;

namespace Engine {

class Collider2D;
class GameObject;
class Joint2D;
class Rigidbody2D;

// The 2D world of the application: app.GetService<PhysicsWorld>(). It steps in
// FramePhase::PhysicsWorld with the fixed delta and hands out the contacts found in that step in
// FramePhase::PhysicsContacts. Bodies, colliders and joints register themselves.
class PhysicsWorld : public Service {
public:
    explicit PhysicsWorld(Application& app);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    // The current application's world.
    static PhysicsWorld& Current() { return Application::Current().GetService<PhysicsWorld>(); }

    Vector2 Gravity() const;
    void SetGravity(Vector2 gravity);

    // The collision matrix between layers 0..31 (everything collides by default).
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true) { SetLayerCollision(layerA, layerB, !ignore); }
    bool GetIgnoreLayerCollision(int layerA, int layerB) const { return !GetLayerCollision(layerA, layerB); }
    uint32_t LayerCollisionMask(int layer) const;

    // Whether queries return trigger colliders (on by default).
    bool QueriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { _queriesHitTriggers = hit; }
    void SetIterations(int velocityIterations, int positionIterations);
    void SetAllowSleeping(bool allow);
    // Off: the frame hooks neither step nor dispatch (tools and benchmarks step by hand).
    void SetAutoSimulation(bool automatic) { _autoSimulation = automatic; }

    // Every collider whose shape overlaps the circle or the box (angle in degrees), on the layers
    // of the mask, each once, in creation order. Transforms moved by code are synced first.
    std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, uint32_t layerMask = LayerMask::All);
    std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size, float angle,
                                           uint32_t layerMask = LayerMask::All);
    std::vector<Collider2D*> OverlapPointAll(Vector2 point, uint32_t layerMask = LayerMask::All);

    // Moves bodies and colliders whose transforms code has moved since the last sync.
    void SyncTransforms();
    // One step: sync, simulate dt seconds, write the bodies back to their transforms.
    void Simulate(float dt);
    // Hands the buffered contact events to their handlers.
    void DispatchContacts();
    bool IsDispatching() const { return _dispatching; }
    // True only inside the native step (no engine or game code runs then).
    bool IsStepping() const;

    b2World& NativeWorld() { return *_world; }
    size_t BodyCount() const { return _bodies.size(); }
    size_t ColliderCount() const { return _colliders.size(); }
    size_t PendingContactCount() const { return _events.size(); }

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    friend class Joint2D;
    class Listener;

    struct ContactEvent {
        enum Kind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit } kind;
        Handle<Collider2D> a, b;
        uint64_t serial;
        Vector2 normal;            // from A towards B
        Vector2 relativeVelocity;  // B relative to A
        int pointCount = 0;
        Vector2 points[2];
        float separations[2] = {0.f, 0.f};
    };
    struct Pair {
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        int count = 0;        // touching fixture pairs
        bool trigger = false;
        bool limbo = false;   // its fixtures were rebuilt; waits for the next step to tell
    };

    // Registration, called by the components.
    void AddBody(Rigidbody2D& body);
    // reattach: colliders left behind fall to the next body up (not while the body is being freed).
    void RemoveBody(Rigidbody2D& body, bool reattach);
    void AddCollider(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);
    void AttachCollider(Collider2D& collider);
    void DetachCollider(Collider2D& collider);
    void RebuildCollider(Collider2D& collider, bool keepContacts);
    void AdoptColliders(Rigidbody2D& body);
    void RefreshJoint(Joint2D& joint);
    void RemoveJoint(Joint2D& joint);
    void RetryPendingJoints();
    bool TryCreateJoint(Joint2D& joint);
    void DestroyNativeJoint(Joint2D& joint);
    void RefilterCollider(Collider2D& collider);
    void NoteTeleport(b2Body& body);
    void WakeOverlapping(b2Body& body);
    void NativeJointDestroyed(b2Joint* joint);
    void NativeFixtureDestroyed(b2Fixture* fixture);
    void SetPending(Joint2D& joint, bool pending);

    // The step.
    void SyncBody(Rigidbody2D& body);
    void SyncLooseCollider(Collider2D& collider);
    void PrepareMoves(float dt);
    void PrepareSweeps(float dt);
    void FinishMoves();
    void WriteBack(float dt);
    void SettleRestingIslands();
    void ResolveLimbo();
    void SortBodies();
    void NoteNesting(Rigidbody2D& body);

    // Contacts.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) const;
    void BeginContact(b2Contact* contact);
    void EndContact(b2Contact* contact);
    void PushExit(const Pair& pair, Collider2D& a, Collider2D& b);
    void DropLimboOf(Collider2D& collider);
    void Deliver(const ContactEvent& event, Collider2D& self, Collider2D& other, bool selfIsA);
    bool PairTouching(const Collider2D& a, const Collider2D& b) const;
    uint8_t HandlerKinds(const Component& component);
    static uint64_t PairKey(const Collider2D& a, const Collider2D& b);

    std::vector<Collider2D*> Overlap(const b2Shape& shape, const b2Transform& xf, uint32_t layerMask);
    void OnLayerChanged(GameObject& object);

    Application& _app;
    std::unique_ptr<b2World> _world;
    std::unique_ptr<Listener> _listener;
    b2Body* _ground = nullptr;
    std::array<uint32_t, 32> _layerMatrix;
    bool _queriesHitTriggers = true;
    bool _autoSimulation = true;
    bool _dispatching = false;
    bool _findNewContacts = false;
    bool _bodiesUnsorted = false;
    int _velocityIterations = 8;
    int _positionIterations = 3;
    int _keepContacts = 0;  // while above 0, ended contacts wait in limbo instead of reporting exits
    uint64_t _serial = 0;
    uint64_t _syncedStamp = 0;  // every transform change up to this one is mirrored
    uint32_t _settleMark = 0;
    uint32_t _settleTick = 0;
    std::vector<b2Body*> _settleStack, _settleIsland, _settleForeign;
    std::vector<Handle<Component>> _handlerScratch;  // the handlers of the event being delivered
    // Per component class, whether it hears triggers (bit 0) and collisions (bit 1).
    std::unordered_map<const std::type_info*, uint8_t> _handlerKinds;

    std::vector<Rigidbody2D*> _bodies;  // parents before children
    bool _slotsStale = false;           // a body's _slot no longer tells its place in _bodies
    // The bodies a write-back must look at even when the step left them asleep: those awake at
    // the last one, and those under another body, whose transforms move when it is written.
    std::vector<Rigidbody2D*> _awakeAtWrite;
    std::vector<Rigidbody2D*> _nestedBodies;
    std::vector<uint64_t> _writeMarks;  // one bit per slot of _bodies
    std::vector<Collider2D*> _colliders;
    std::vector<Collider2D*> _looseColliders;
    std::vector<Collider2D*> _carriedColliders;
    std::vector<Rigidbody2D*> _movers;
    std::vector<Rigidbody2D*> _sweptBodies;
    std::vector<Joint2D*> _pendingJoints;
    std::vector<Joint2D*> _joints;
    std::vector<Joint2D*> _deferredJoints;
    detail::FlatKeyTable<Pair> _pairs;
    std::vector<uint64_t> _limbo, _limboScratch;
    std::vector<ContactEvent> _events;
    std::vector<Collider2D*> _scratchColliders;
    std::vector<Rigidbody2D*> _scratchBodies;

    std::vector<Subscription> _hooks;
    Subscription _layerSubscription;
};

}  // namespace Engine
