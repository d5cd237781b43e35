/*
 * Gives value handles through which callers build, edit and run node graphs that are stored inside
 * an Animator. A handle carries an animator handle, slot numbers and generations; node calls look
 * these up through Resolve and graph calls through FindGraph, so a stale handle drops out before
 * any data is touched. A graph is made first, then its nodes are created, connected and given a
 * root. Each connection is stored on both the mixer input and the child, and both sides have to
 * change together. Evaluate hands control back to the animator to advance, pose and dispatch.
 */
#include "animation/AnimationGraph.h"

#include <stdexcept>

#include "animation/Animator.h"

namespace Engine {

// The three pointers are set together or all stay null, so testing node alone is enough. They
// point into the animator's vectors and must not be held across a call that may add a graph or a
// node.
struct AnimationNode::Resolved {
    Animator* animator = nullptr;
    Animator::GraphData* graph = nullptr;
    Animator::NodeData* node = nullptr;
    explicit operator bool() const { return node != nullptr; }
};

// Matches slot and generation for both the graph and the node. A handle to slot 3, generation 1
// stops resolving once that node is destroyed, because the slot's generation is then 2.
AnimationNode::Resolved AnimationNode::Resolve() const {
    Resolved r;
    Animator* a = _animator.Get();
    if (!a) return r;
    Animator::GraphData* g = a->FindGraph(_graph, _graphGen);
    Animator::NodeData* n = a->FindNode(_graph, _graphGen, _node, _nodeGen);
    if (!g || !n) return r;
    r.animator = a;
    r.graph = g;
    r.node = n;
    return r;
}

bool AnimationNode::IsValid() const { return static_cast<bool>(Resolve()); }

void AnimationNode::Destroy() {
    auto r = Resolve();
    if (r) r.animator->DestroyNode(*r.graph, static_cast<int>(_node));
}

// A dead handle also reports Clip, so a caller needs IsValid to tell the two cases apart, as
// IsClip and IsMixer do.
AnimationNodeKind AnimationNode::Kind() const {
    auto r = Resolve();
    return r ? r.node->kind : AnimationNodeKind::Clip;
}

AnimationGraph AnimationNode::Graph() const {
    AnimationGraph g;
    if (!Resolve()) return g;
    g._animator = _animator;
    g._graph = _graph;
    g._graphGen = _graphGen;
    return g;
}

// Copies this handle and swaps in the parent's slot and current generation, since both nodes share
// the animator and graph parts. A root or unconnected node has parent -1 and gives an empty
// handle.
AnimationNode AnimationNode::Parent() const {
    auto r = Resolve();
    if (!r || r.node->parent < 0) return {};
    AnimationNode p = *this;
    p._node = static_cast<uint32_t>(r.node->parent);
    p._nodeGen = r.graph->nodes[p._node].generation;
    return p;
}

std::shared_ptr<AnimationClip> AnimationNode::Clip() const {
    auto r = Resolve();
    return r ? r.node->clip : nullptr;
}

double AnimationNode::Time() const {
    auto r = Resolve();
    return r ? r.node->time : 0.0;
}

void AnimationNode::SetTime(double seconds) {
    auto r = Resolve();
    if (!r) return;
    // Negative times clamp to 0, which puts the cursor at -1e-9, so an event at time 0 can fire
    // again.
    r.node->time = std::max(0.0, seconds);
    // Just below the new time, so events placed exactly there still fire.
    r.node->eventCursor = r.node->time - 1e-9;
}

float AnimationNode::Speed() const {
    auto r = Resolve();
    return r ? r.node->speed : 0.f;
}

void AnimationNode::SetSpeed(float speed) {
    auto r = Resolve();
    if (r) r.node->speed = speed;
}

bool AnimationNode::IsDone() const {
    auto r = Resolve();
    // A once clip's time keeps growing past its length, so this stays true until SetTime moves it
    // back.
    return r && r.node->clip && !r.node->clip->IsLooping() && r.node->time >= r.node->clip->Length();
}

int AnimationNode::InputCount() const {
    auto r = Resolve();
    return r ? static_cast<int>(r.node->inputs.size()) : 0;
}

void AnimationNode::SetInputCount(int count) {
    auto r = Resolve();
    if (!r) return;
    if (r.node->kind != AnimationNodeKind::Mixer) throw std::logic_error("SetInputCount on a clip node");
    count = std::max(0, count);
    auto& inputs = r.node->inputs;
    // Children on the inputs being cut must lose their parent link before the resize, or Connect
    // would refuse them as already connected. Going from 3 inputs to 1 releases the children of
    // inputs 1 and 2, which stay alive in the graph.
    for (int i = count; i < static_cast<int>(inputs.size()); ++i)
        if (inputs[i].node >= 0) {
            r.graph->nodes[inputs[i].node].parent = -1;
            r.graph->nodes[inputs[i].node].parentInput = -1;
        }
    inputs.resize(static_cast<size_t>(count));
}

AnimationNode AnimationNode::Input(int index) const {
    auto r = Resolve();
    if (!r || index < 0 || index >= static_cast<int>(r.node->inputs.size())) return {};
    int child = r.node->inputs[index].node;
    if (child < 0) return {};
    AnimationNode c = *this;
    c._node = static_cast<uint32_t>(child);
    c._nodeGen = r.graph->nodes[child].generation;
    return c;
}

float AnimationNode::InputWeight(int index) const {
    auto r = Resolve();
    if (!r || index < 0 || index >= static_cast<int>(r.node->inputs.size())) return 0.f;
    return r.node->inputs[index].weight;
}

void AnimationNode::SetInputWeight(int index, float weight) {
    auto r = Resolve();
    if (!r) return;
    // A bad index throws here, while InputWeight answers it with 0.
    if (index < 0 || index >= static_cast<int>(r.node->inputs.size()))
        throw std::out_of_range("mixer input " + std::to_string(index) + " out of range");
    r.node->inputs[index].weight = weight;
}

AnimationGraph AnimationGraph::Create(Animator& output, std::string name) { return output.CreateGraph(std::move(name)); }

bool AnimationGraph::IsValid() const {
    Animator* a = _animator.Get();
    return a && a->FindGraph(_graph, _graphGen);
}

void AnimationGraph::Destroy() {
    if (IsValid()) _animator->DestroyGraph(_graph);
}

std::string AnimationGraph::Name() const {
    if (!IsValid()) return {};
    return _animator->FindGraph(_graph, _graphGen)->name;
}

Animator* AnimationGraph::Output() const { return IsValid() ? _animator.Get() : nullptr; }

void AnimationGraph::Play() {
    if (IsValid()) _animator->FindGraph(_graph, _graphGen)->playing = true;
}

void AnimationGraph::Stop() {
    if (IsValid()) _animator->FindGraph(_graph, _graphGen)->playing = false;
}

bool AnimationGraph::IsPlaying() const { return IsValid() && _animator->FindGraph(_graph, _graphGen)->playing; }

// The graph must be valid on entry; the callers check it. The slot freed last is reused first, and
// with no free slot the node array grows, which may move every NodeData in it.
AnimationNode AnimationGraph::AddNode(AnimationNodeKind kind) {
    auto* g = _animator->FindGraph(_graph, _graphGen);
    uint32_t index;
    if (!g->freeNodes.empty()) {
        index = g->freeNodes.back();
        g->freeNodes.pop_back();
    } else {
        index = static_cast<uint32_t>(g->nodes.size());
        g->nodes.emplace_back();
    }
    auto& n = g->nodes[index];
    // The generation has to survive the reset, or handles to the slot's former node could match
    // again. Time, speed, links and the event cursor go back to their defaults; the cursor's -1
    // lets an event at time 0 fire on the first evaluation.
    uint32_t generation = n.generation;
    n = Animator::NodeData{};
    n.generation = generation;
    n.alive = true;
    n.kind = kind;
    AnimationNode h;
    h._animator = _animator;
    h._graph = _graph;
    h._graphGen = _graphGen;
    h._node = index;
    h._nodeGen = generation;
    return h;
}

AnimationNode AnimationGraph::CreateClipPlayer(std::shared_ptr<AnimationClip> clip) {
    if (!IsValid()) return {};
    if (!clip) throw std::invalid_argument("CreateClipPlayer needs a clip");
    AnimationNode h = AddNode(AnimationNodeKind::Clip);
    _animator->FindGraph(_graph, _graphGen)->nodes[h._node].clip = std::move(clip);
    return h;
}

AnimationNode AnimationGraph::CreateMixer(int inputCount) {
    if (!IsValid()) return {};
    AnimationNode h = AddNode(AnimationNodeKind::Mixer);
    _animator->FindGraph(_graph, _graphGen)->nodes[h._node].inputs.resize(static_cast<size_t>(std::max(0, inputCount)));
    return h;
}

// An invalid node clears the root. The former root is not destroyed: it stays in the graph but
// stops advancing unless it is connected somewhere below the new one.
void AnimationGraph::SetRoot(AnimationNode node) {
    if (!IsValid()) return;
    auto* g = _animator->FindGraph(_graph, _graphGen);
    if (!node.IsValid()) {
        g->root = -1;
        return;
    }
    if (!(node.Graph() == *this)) throw std::logic_error("SetRoot with a node of another graph");
    // Together with the root check in Connect, this keeps the root without a parent.
    if (g->nodes[node._node].parent >= 0) throw std::logic_error("SetRoot with a node that is connected to a mixer");
    g->root = static_cast<int>(node._node);
}

AnimationNode AnimationGraph::Root() const {
    if (!IsValid()) return {};
    auto* g = _animator->FindGraph(_graph, _graphGen);
    if (g->root < 0) return {};
    AnimationNode h;
    h._animator = _animator;
    h._graph = _graph;
    h._graphGen = _graphGen;
    h._node = static_cast<uint32_t>(g->root);
    h._nodeGen = g->nodes[g->root].generation;
    return h;
}

// The checks all come before the first write, so a throw leaves the links as they were. An invalid
// handle makes the call do nothing instead of throwing.
void AnimationGraph::Connect(AnimationNode source, AnimationNode mixer, int input) {
    if (!IsValid() || !source.IsValid() || !mixer.IsValid()) return;
    if (!(source.Graph() == *this) || !(mixer.Graph() == *this))
        throw std::logic_error("Connect with nodes of another graph");
    auto* g = _animator->FindGraph(_graph, _graphGen);
    auto& m = g->nodes[mixer._node];
    auto& s = g->nodes[source._node];
    if (m.kind != AnimationNodeKind::Mixer) throw std::logic_error("Connect to a node that is not a mixer");
    if (input < 0 || input >= static_cast<int>(m.inputs.size()))
        throw std::out_of_range("mixer input " + std::to_string(input) + " out of range");
    if (s.parent >= 0) throw std::logic_error("Connect with a node that is already connected");
    if (m.inputs[input].node >= 0) throw std::logic_error("Connect to a mixer input that is in use");
    if (g->root == static_cast<int>(source._node)) throw std::logic_error("Connect with the graph's root");
    // Walks from the mixer up to its topmost ancestor; meeting source there means source already
    // sits above it. If B is an input of A, connecting A to B visits B, then A, and throws. It
    // also catches a node connected to itself. With a cycle, the recursion in Animator::Visit
    // would not end.
    for (int up = static_cast<int>(mixer._node); up >= 0; up = g->nodes[up].parent)
        if (up == static_cast<int>(source._node)) throw std::logic_error("Connect would make a cycle");
    m.inputs[input].node = static_cast<int>(source._node);
    s.parent = static_cast<int>(mixer._node);
    s.parentInput = input;
}

void AnimationGraph::Disconnect(AnimationNode mixer, int input) {
    if (!IsValid() || !mixer.IsValid() || !(mixer.Graph() == *this)) return;
    auto* g = _animator->FindGraph(_graph, _graphGen);
    auto& m = g->nodes[mixer._node];
    if (input < 0 || input >= static_cast<int>(m.inputs.size())) return;
    int child = m.inputs[input].node;
    if (child < 0) return;
    // Only the link is cleared; the input keeps its weight for whatever is connected there next.
    m.inputs[input].node = -1;
    g->nodes[child].parent = -1;
    g->nodes[child].parentInput = -1;
}

int AnimationGraph::NodeCount() const {
    if (!IsValid()) return 0;
    auto* g = _animator->FindGraph(_graph, _graphGen);
    int count = 0;
    // Destroyed nodes leave their slots in the array for reuse, so its size can exceed the number
    // of live nodes.
    for (auto& n : g->nodes) count += n.alive ? 1 : 0;
    return count;
}

// Does not look at the playing flag, so a stopped graph can be stepped too. Events go last: their
// callbacks see the new pose, and may destroy nodes or graphs that the earlier steps still need.
void AnimationGraph::Evaluate(float dt) {
    if (!IsValid()) return;
    Animator* a = _animator.Get();
    std::vector<Animator::PendingEvent> events;
    a->EvaluateGraph(_graph, dt, events);
    a->ApplyPose();
    a->Dispatch(events);
}

}  // namespace Engine
