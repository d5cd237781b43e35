#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "animation/AnimationClip.h"
#include "core/Object.h"

namespace Engine {

class Animator;
class AnimationGraph;

enum class AnimationNodeKind { Clip, Mixer };

// A handle to a node of an animation graph: a clip player or a mixer of weighted inputs.
// Handles are checked against the node's generation: once the node, its graph or the animator
// is destroyed, IsValid() is false and every call is a harmless no-op (reads give defaults).
// Misusing valid handles (connecting a node twice, an input out of range, nodes of two graphs)
// throws std::logic_error.
class AnimationNode {
public:
    AnimationNode() = default;
    bool IsValid() const;
    // Disconnects it from its parent and its inputs (which stay, unconnected) and frees it.
    void Destroy();
    AnimationNodeKind Kind() const;
    bool IsClip() const { return IsValid() && Kind() == AnimationNodeKind::Clip; }
    bool IsMixer() const { return IsValid() && Kind() == AnimationNodeKind::Mixer; }
    AnimationGraph Graph() const;
    AnimationNode Parent() const;

    // Clip players. Time is the played time in seconds; a looping clip samples it modulo its
    // length, a once clip holds its last pose past the end. Setting the time skips the events
    // in between; events at the new time itself fire on the next evaluation.
    std::shared_ptr<AnimationClip> Clip() const;
    double Time() const;
    void SetTime(double seconds);
    float Speed() const;
    void SetSpeed(float speed);
    // A once clip that reached its end.
    bool IsDone() const;

    // Mixers. A new input has weight 0.
    int InputCount() const;
    void SetInputCount(int count);
    AnimationNode Input(int index) const;
    float InputWeight(int index) const;
    void SetInputWeight(int index, float weight);

    bool operator==(const AnimationNode& o) const {
        return _animator == o._animator && _graph == o._graph && _graphGen == o._graphGen && _node == o._node &&
               _nodeGen == o._nodeGen;
    }

private:
    friend class AnimationGraph;
    friend class Animator;
    struct Resolved;
    Resolved Resolve() const;

    Handle<Animator> _animator;
    uint32_t _graph = 0, _graphGen = 0, _node = 0, _nodeGen = 0;
};

// A handle to one graph of clip players and mixers driving an Animator (its output). The
// animator owns the graph; it advances by scaled time in the Animation phase while the graph
// plays and the animator is active and enabled. Only nodes reachable from the root advance.
// Clip events fire from clips whose effective weight (the product of the mixer weights on the
// way to the root) is above zero.
class AnimationGraph {
public:
    AnimationGraph() = default;
    static AnimationGraph Create(Animator& output, std::string name);

    bool IsValid() const;
    // Frees the graph and every node in it; a no-op on an invalid graph.
    void Destroy();
    std::string Name() const;
    Animator* Output() const;

    void Play();
    void Stop();
    bool IsPlaying() const;

    AnimationNode CreateClipPlayer(std::shared_ptr<AnimationClip> clip);
    AnimationNode CreateMixer(int inputCount = 2);
    // The output's source.
    void SetRoot(AnimationNode node);
    AnimationNode Root() const;
    // Puts source on input `input` of mixer. The input keeps its weight.
    void Connect(AnimationNode source, AnimationNode mixer, int input);
    void Disconnect(AnimationNode mixer, int input);
    int NodeCount() const;

    // Advances the graph by dt and applies its pose and events at once (tests and tools; the
    // animator does this every frame for playing graphs).
    void Evaluate(float dt);

    bool operator==(const AnimationGraph& o) const {
        return _animator == o._animator && _graph == o._graph && _graphGen == o._graphGen;
    }

private:
    friend class AnimationNode;
    friend class Animator;
    // A fresh node of the kind, reusing a freed slot (its generation moves on) when there is one.
    AnimationNode AddNode(AnimationNodeKind kind);
    Handle<Animator> _animator;
    uint32_t _graph = 0, _graphGen = 0;
};

}  // namespace Engine
