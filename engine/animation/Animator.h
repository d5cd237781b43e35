#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/AnimationClip.h"
#include "animation/AnimationGraph.h"
#include "core/Component.h"
#include "core/Event.h"
#include "core/Object.h"

namespace Engine {

class Transform;

// The animation component of a character: owns its graphs (the graphs' output), applies their
// blended pose to the bound child parts and sends clip events to the AnimationEventRelay
// components of its own object. Bound properties that the clips' weights do not fully cover
// blend towards the value the property had when the animator first drove it.
class Animator : public Component {
public:
    // Authored: a library clip played from its start each time the animator is enabled (a
    // floating text's rise, a looping idle of a prop). Empty: nothing plays by itself.
    std::string defaultClip;
    bool playOnEnable = true;

    AnimationGraph CreateGraph(std::string name);
    // Plays one clip from its start on the animator's own single-clip graph (replacing the
    // clip it played before) and returns the player node.
    AnimationNode Play(std::shared_ptr<AnimationClip> clip);
    size_t GraphCount() const;

    // Every event the animator dispatches, after the relays got it.
    Event<const AnimationEvent&> eventFired;

    // Advances every playing graph, applies the pose, then dispatches the events crossed.
    void Tick(float dt);

    template <class V>
    void VisitFields(V& v) {
        v("defaultClip", defaultClip);
        v("playOnEnable", playOnEnable);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class AnimationGraph;
    friend class AnimationNode;

    struct Input {
        int node = -1;
        float weight = 0.f;
    };
    struct NodeData {
        uint32_t generation = 1;
        bool alive = false;
        AnimationNodeKind kind = AnimationNodeKind::Clip;
        std::shared_ptr<AnimationClip> clip;
        double time = 0.0;
        double eventCursor = -1.0;  // events up to this played time have been handled
        float speed = 1.f;
        int parent = -1;
        int parentInput = -1;
        std::vector<Input> inputs;
    };
    struct GraphData {
        uint32_t generation = 1;
        bool alive = false;
        bool playing = false;
        std::string name;
        int root = -1;
        std::vector<NodeData> nodes;
        std::vector<uint32_t> freeNodes;
    };
    struct Binding {
        std::string path;
        AnimatedProperty property;
        bool resolved = false;
        Handle<GameObject> target;
        Handle<Component> colorTarget;
        float rest = 0.f;
        float sumWeighted = 0.f;
        float sumWeight = 0.f;
        bool touched = false;
    };
    struct PendingEvent {
        AnimationNode node;
        std::shared_ptr<AnimationClip> clip;
        size_t index;
    };

    GraphData* FindGraph(uint32_t index, uint32_t generation);
    NodeData* FindNode(uint32_t graph, uint32_t graphGen, uint32_t node, uint32_t nodeGen);
    void DestroyNode(GraphData& g, int index);
    void DestroyGraph(uint32_t index);
    void EvaluateGraph(uint32_t graphIndex, float dt, std::vector<PendingEvent>& events);
    void Visit(uint32_t graphIndex, int node, float weight, float dt, std::vector<PendingEvent>& events);
    const std::vector<int>& BindingsFor(const AnimationClip& clip);
    bool ResolveBinding(Binding& b);
    void ApplyPose();
    void Dispatch(std::vector<PendingEvent>& events);

    std::vector<GraphData> _graphs;
    std::vector<Binding> _bindings;
    std::unordered_map<uint64_t, std::vector<int>> _clipBindings;
    std::vector<int> _touched;
    AnimationGraph _ownGraph;
    bool _registered = false;
};

}  // namespace Engine
