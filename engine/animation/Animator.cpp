/*
 * Advances clip graphs and turns their weighted curve samples into writes on transforms and colour
 * targets. A tick walks the playing graphs from their roots, adds samples into shared bindings and
 * queues the events crossed. ApplyPose then resolves the touched bindings, writes one value for
 * each and clears the sums, and Dispatch runs the callbacks last. Graphs and nodes live in
 * reusable slots whose generation rises on destruction, which is how handles held outside go
 * stale. Bindings are only appended, so the indices cached for a clip stay right.
 */
#include "animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "animation/AnimationClipLibrary.h"
#include "animation/AnimationEventRelay.h"
#include "animation/AnimationService.h"
#include "animation/IColorTarget.h"
#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/ScratchVector.h"
#include "core/Log.h"
#include "core/Transform.h"

namespace Engine {

namespace {
// A clip that is many cycles behind (a huge delta) fires each event at most this many times.
constexpr int kMaxLoopCyclesPerTick = 8;

// These properties live on an IColorTarget instead of the Transform, so their bindings need a
// second target.
bool IsColor(AnimatedProperty p) {
    return p == AnimatedProperty::ColorR || p == AnimatedProperty::ColorG || p == AnimatedProperty::ColorB ||
           p == AnimatedProperty::ColorA;
}

// color may be null unless p is a colour property; ResolveBinding finds the colour target before
// it reads.
float Read(Transform& t, IColorTarget* color, AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::LocalPositionX: return t.LocalPosition().x;
        case AnimatedProperty::LocalPositionY: return t.LocalPosition().y;
        case AnimatedProperty::Rotation: return t.LocalRotation();
        case AnimatedProperty::ScaleX: return t.LocalScale().x;
        case AnimatedProperty::ScaleY: return t.LocalScale().y;
        case AnimatedProperty::ColorR: return color->GetColor().r;
        case AnimatedProperty::ColorG: return color->GetColor().g;
        case AnimatedProperty::ColorB: return color->GetColor().b;
        case AnimatedProperty::ColorA: return color->GetColor().a;
    }
    return 0.f;
}

// Changes one component and keeps the rest by reading the current value first, so separate x and y
// curves add up to one position. Transform setters are skipped when the value is unchanged;
// SetColor is called each time.
void Write(Transform& t, IColorTarget* color, AnimatedProperty p, float v) {
    switch (p) {
        case AnimatedProperty::LocalPositionX: {
            Vector3 lp = t.LocalPosition();
            if (lp.x != v) t.SetLocalPosition({v, lp.y, lp.z});
            break;
        }
        case AnimatedProperty::LocalPositionY: {
            Vector3 lp = t.LocalPosition();
            if (lp.y != v) t.SetLocalPosition({lp.x, v, lp.z});
            break;
        }
        case AnimatedProperty::Rotation:
            if (t.LocalRotation() != v) t.SetLocalRotation(v);
            break;
        case AnimatedProperty::ScaleX: {
            Vector3 s = t.LocalScale();
            if (s.x != v) t.SetLocalScale({v, s.y, s.z});
            break;
        }
        case AnimatedProperty::ScaleY: {
            Vector3 s = t.LocalScale();
            if (s.y != v) t.SetLocalScale({s.x, v, s.z});
            break;
        }
        case AnimatedProperty::ColorR: { Color c = color->GetColor(); c.r = v; color->SetColor(c); break; }
        case AnimatedProperty::ColorG: { Color c = color->GetColor(); c.g = v; color->SetColor(c); break; }
        case AnimatedProperty::ColorB: { Color c = color->GetColor(); c.b = v; color->SetColor(c); break; }
        case AnimatedProperty::ColorA: { Color c = color->GetColor(); c.a = v; color->SetColor(c); break; }
    }
}
}  // namespace

ENGINE_REGISTER_COMPONENT(Animator, "Animator");

void Animator::Awake() {
    // A second entry in the service would tick this animator twice a frame.
    if (_registered) return;
    _registered = true;
    Application::Current().GetService<AnimationService>().Register(*this);
}

void Animator::OnEnable() {
    if (!playOnEnable || defaultClip.empty()) return;
    auto clip = Application::Current().GetService<AnimationClipLibrary>().Find(defaultClip);
    // Has to return before Play, because CreateClipPlayer throws on a null clip.
    if (!clip) {
        Log::Error("Animator on \"" + gameObject().Name() + "\": no animation clip named \"" + defaultClip + "\"");
        return;
    }
    Play(clip);
}

void Animator::OnDestroy() {
    if (_registered) {
        // Both lookups may give null, in which case there is no list to leave.
        if (auto* app = Application::CurrentOrNull())
            if (auto* service = app->FindService<AnimationService>()) service->Unregister(*this);
        _registered = false;
    }
    for (uint32_t i = 0; i < _graphs.size(); ++i)
        if (_graphs[i].alive) DestroyGraph(i);
}

// Takes the first dead slot or appends one, and appending may move the GraphData that others point
// to. The generation is left alone: DestroyGraph raised it, and that is what turns away handles to
// the slot's former graph. The new graph is stopped and has no root.
AnimationGraph Animator::CreateGraph(std::string name) {
    uint32_t index = 0;
    while (index < _graphs.size() && _graphs[index].alive) ++index;
    if (index == _graphs.size()) _graphs.emplace_back();
    GraphData& g = _graphs[index];
    g.alive = true;
    g.playing = false;
    g.name = std::move(name);
    g.root = -1;
    g.nodes.clear();
    g.freeNodes.clear();
    AnimationGraph handle;
    handle._animator = Handle<Animator>(this);
    handle._graph = index;
    handle._graphGen = g.generation;
    return handle;
}

// The own graph is made on first use, and again if it was destroyed through the returned node's
// Graph(). Destroying the old player first frees its slot for the new one: slot 0 goes from
// generation 1 to 2, so the node returned by the previous Play becomes invalid.
AnimationNode Animator::Play(std::shared_ptr<AnimationClip> clip) {
    if (!_ownGraph.IsValid()) _ownGraph = CreateGraph("Animator");
    AnimationNode old = _ownGraph.Root();
    if (old.IsValid()) old.Destroy();
    AnimationNode node = _ownGraph.CreateClipPlayer(std::move(clip));
    _ownGraph.SetRoot(node);
    _ownGraph.Play();
    return node;
}

size_t Animator::GraphCount() const {
    return static_cast<size_t>(std::count_if(_graphs.begin(), _graphs.end(), [](auto& g) { return g.alive; }));
}

// Gives null for a slot that is out of range, dead or of another generation. The pointer goes into
// _graphs, so a later CreateGraph may invalidate it.
Animator::GraphData* Animator::FindGraph(uint32_t index, uint32_t generation) {
    if (index >= _graphs.size()) return nullptr;
    GraphData& g = _graphs[index];
    return g.alive && g.generation == generation ? &g : nullptr;
}

Animator::NodeData* Animator::FindNode(uint32_t graph, uint32_t graphGen, uint32_t node, uint32_t nodeGen) {
    GraphData* g = FindGraph(graph, graphGen);
    if (!g || node >= g->nodes.size()) return nullptr;
    NodeData& n = g->nodes[node];
    return n.alive && n.generation == nodeGen ? &n : nullptr;
}

void Animator::DestroyNode(GraphData& g, int index) {
    NodeData& n = g.nodes[index];
    // The links are cut on the other nodes first, while parent and parentInput still tell which
    // mixer input to clear. That input keeps its weight, and the children live on without a
    // parent.
    if (n.parent >= 0) g.nodes[n.parent].inputs[n.parentInput].node = -1;
    if (g.root == index) g.root = -1;
    for (const Input& in : n.inputs)
        if (in.node >= 0) {
            g.nodes[in.node].parent = -1;
            g.nodes[in.node].parentInput = -1;
        }
    n.alive = false;
    ++n.generation;
    n.clip.reset();
    n.inputs.clear();
    n.parent = n.parentInput = -1;
    g.freeNodes.push_back(static_cast<uint32_t>(index));
}

// Clearing the nodes discards their generations, which start at 1 again in the slot's next graph.
// The raised graph generation is therefore what makes old node handles fail.
void Animator::DestroyGraph(uint32_t index) {
    GraphData& g = _graphs[index];
    g.alive = false;
    g.playing = false;
    ++g.generation;
    g.nodes.clear();
    g.freeNodes.clear();
    g.root = -1;
}

// The pose is applied once, after the playing graphs have all added their samples, so two graphs
// driving one property blend by weight instead of overwriting each other.
void Animator::Tick(float dt) {
    ScratchVector<PendingEvent> events;
    for (uint32_t i = 0; i < _graphs.size(); ++i)
        if (_graphs[i].alive && _graphs[i].playing) EvaluateGraph(i, dt, *events);
    ApplyPose();
    Dispatch(*events);
}

void Animator::EvaluateGraph(uint32_t graphIndex, float dt, std::vector<PendingEvent>& events) {
    int root = _graphs[graphIndex].root;
    if (root >= 0) Visit(graphIndex, root, 1.f, dt, events);
}

void Animator::Visit(uint32_t graphIndex, int index, float weight, float dt, std::vector<PendingEvent>& events) {
    GraphData& g = _graphs[graphIndex];
    NodeData& n = g.nodes[index];
    if (!n.alive) return;
    if (n.kind == AnimationNodeKind::Mixer) {
        // Weights multiply on the way down: 0.5 above 0.4 reaches the clip as 0.2. Negative
        // weights count as 0. An input of weight 0 is still visited, so its clip keeps advancing.
        for (const Input& in : n.inputs)
            if (in.node >= 0) Visit(graphIndex, in.node, weight * std::max(0.f, in.weight), dt, events);
        return;
    }
    if (!n.clip) return;
    const AnimationClip& clip = *n.clip;
    const double length = clip.Length();
    const double before = n.eventCursor;
    // A negative speed holds the clip still; it does not play backwards.
    n.time += static_cast<double>(dt) * std::max(0.f, n.speed);
    // A looping clip of length 0 takes the once path, because the loop path divides by the length.
    const bool loop = clip.IsLooping() && length > 0.0;

    if (weight > 0.f && !clip.Events().empty()) {
        const auto& list = clip.Events();
        AnimationNode self;
        self._animator = Handle<Animator>(this);
        self._graph = graphIndex;
        self._graphGen = g.generation;
        self._node = static_cast<uint32_t>(index);
        self._nodeGen = n.generation;
        // With length 2, an event at 0.5 and time going from 1.8 to 2.6, cycles 0 and 1 are
        // tested. They give 0.5 and 2.5, and only 2.5 lies in the span.
        if (loop) {
            // Occurrences k * length + e.time in (before, now], in time order.
            long first = std::max(0L, static_cast<long>(std::floor(before / length)));
            long last = static_cast<long>(std::floor(n.time / length));
            // If first is 2 and last is 20, first becomes 13: the latest 8 cycles are kept and the
            // older occurrences dropped.
            first = std::max(first, last - kMaxLoopCyclesPerTick + 1);
            for (long k = first; k <= last; ++k)
                for (size_t e = 0; e < list.size(); ++e) {
                    double at = static_cast<double>(k) * length + list[e].time;
                    if (at > before && at <= n.time) events.push_back({self, n.clip, e});
                }
        } else {
            // Held clips stop at their end, so nothing past it can fire again.
            double lo = std::min(before, length), hi = std::min(n.time, length);
            // The span excludes lo and includes hi, so an event exactly at the end fires when the
            // end is reached; on later ticks lo equals the length as well.
            for (size_t e = 0; e < list.size(); ++e)
                if (list[e].time > lo && list[e].time <= hi) events.push_back({self, n.clip, e});
        }
    }
    // Moves on even at weight 0, so events passed while the clip was silent do not fire late once
    // its weight rises.
    n.eventCursor = n.time;

    // For length 2 and time 5, a looping clip samples at 1 and a once clip at 2.
    float sampleAt = static_cast<float>(loop ? std::fmod(n.time, length) : std::min(n.time, length));
    // Needed before a Binding reference is taken, since it may append to _bindings and move its
    // elements.
    const std::vector<int>& bindings = BindingsFor(clip);
    const auto& curves = clip.Curves();
    for (size_t c = 0; c < curves.size(); ++c) {
        Binding& b = _bindings[bindings[c]];
        b.sumWeighted += weight * curves[c].curve.Evaluate(sampleAt);
        b.sumWeight += weight;
        // The flag keeps an index from entering _touched twice when several clips drive the same
        // property.
        if (!b.touched) {
            b.touched = true;
            _touched.push_back(bindings[c]);
        }
    }
}

// Maps the clip's curves, in order, to indices in _bindings and caches the result under the clip's
// serial. Curves of different clips with the same path and property share one binding, which is
// what lets them blend. The returned reference survives later insertions, as unordered_map does
// not move its elements.
const std::vector<int>& Animator::BindingsFor(const AnimationClip& clip) {
    auto it = _clipBindings.find(clip.Serial());
    if (it != _clipBindings.end()) return it->second;
    std::vector<int> map;
    map.reserve(clip.Curves().size());
    // A character animates a few dozen properties at most: a scan finds one without building keys.
    for (const CurveBinding& cb : clip.Curves()) {
        int found = -1;
        for (size_t i = 0; i < _bindings.size() && found < 0; ++i)
            if (_bindings[i].property == cb.property && _bindings[i].path == cb.path) found = static_cast<int>(i);
        if (found < 0) {
            Binding b;
            b.path = cb.path;
            b.property = cb.property;
            _bindings.push_back(std::move(b));
            found = static_cast<int>(_bindings.size() - 1);
        }
        map.push_back(found);
    }
    // Every binding may be touched in one tick: make room once, not as the first ticks grow it.
    if (_touched.capacity() < _bindings.size()) _touched.reserve(_bindings.size());
    return _clipBindings.emplace(clip.Serial(), std::move(map)).first->second;
}

// Reuses the cached target while it lives and searches again once its handle is empty. On false
// nothing is written this time, and the search is repeated the next time the binding is touched.
bool Animator::ResolveBinding(Binding& b) {
    if (b.target && (!IsColor(b.property) || b.colorTarget)) return true;
    Transform* t = b.path.empty() ? &transform() : transform().Find(b.path);
    if (!t) return false;
    IColorTarget* color = nullptr;
    if (IsColor(b.property)) {
        color = t->gameObject().GetComponent<IColorTarget>();
        if (!color) return false;
        b.colorTarget = Handle<Component>(dynamic_cast<Component*>(color));
    }
    b.target = Handle<GameObject>(&t->gameObject());
    // The rest value is read once, before the first write, and kept even if the target is found
    // anew. Read later, it could pick up an already animated value.
    if (!b.resolved) {
        b.resolved = true;
        b.rest = Read(*t, color, b.property);
    }
    return true;
}

void Animator::ApplyPose() {
    for (int index : _touched) {
        Binding& b = _bindings[index];
        // Weights summing to 1 or more are averaged: two clips at weight 1 with values 2 and 6
        // give 8 / 2 = 4. Below 1 the rest value fills the gap: value 10 at weight 0.25 with rest
        // 4 gives 2.5 + 4 * 0.75 = 5.5.
        float value = b.sumWeight >= 1.f ? b.sumWeighted / b.sumWeight : b.sumWeighted;
        float coverage = b.sumWeight;
        // Cleared before resolving, so a binding without a target does not carry its sums into the
        // next tick.
        b.sumWeighted = b.sumWeight = 0.f;
        b.touched = false;
        if (!ResolveBinding(b)) continue;
        if (coverage < 1.f) value += b.rest * (1.f - coverage);
        IColorTarget* color = IsColor(b.property) ? dynamic_cast<IColorTarget*>(b.colorTarget.Get()) : nullptr;
        Write(b.target->transform(), color, b.property, value);
    }
    _touched.clear();
}

// Callbacks may destroy this animator, its nodes or its relays, so each is checked through a
// handle before use. An event is dropped if its node was destroyed by an earlier callback; the
// queued clip pointer keeps the event data alive meanwhile.
void Animator::Dispatch(std::vector<PendingEvent>& events) {
    if (events.empty()) return;
    Handle<Animator> self(this);
    for (PendingEvent& pe : events) {
        if (!self) return;
        if (!pe.node.IsValid()) continue;
        const AnimationEvent& ev = pe.clip->Events()[pe.index];
        ScratchVector<AnimationEventRelay*> found;
        // Collected anew for each event, so relays added or removed by an earlier callback are
        // taken into account.
        gameObject().GetComponents(*found);
        ScratchVector<Handle<AnimationEventRelay>> relays;
        for (AnimationEventRelay* r : *found) relays->emplace_back(r);
        for (auto& h : *relays) {
            AnimationEventRelay* relay = h.Get();
            if (!relay) continue;
            // An exception from one relay is logged, and the remaining relays and events still get
            // their turn.
            try {
                relay->OnAnimationEvent(ev);
            } catch (const std::exception& e) {
                Log::Error("animation event \"" + ev.name + "\" on \"" + gameObject().Name() + "\": " + e.what());
            } catch (...) {
                Log::Error("animation event \"" + ev.name + "\" on \"" + gameObject().Name() + "\": unknown exception");
            }
        }
        if (self) eventFired.Invoke(ev);
    }
}

}  // namespace Engine
