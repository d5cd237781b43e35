#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Serializable;

// Finds a record by id while fields that point at records are read.
class RecordResolver {
public:
    virtual ~RecordResolver() = default;
    virtual std::shared_ptr<Serializable> FindRecord(const std::string& id) const = 0;
};

// Collects references to objects of the tree being read; the loader resolves them once the
// whole tree exists. assign returns an empty string on success, else the problem.
class ObjectResolver {
public:
    virtual ~ObjectResolver() = default;
    virtual void Request(const std::string& reference, const std::string& fieldPath,
                         std::function<std::string(GameObject&)> assign) = 0;
};

struct ReadOptions {
    const RecordResolver* records = nullptr;  // null: record references keep their id only
    ObjectResolver* objects = nullptr;        // null: object references are an error
};

// The state of one read pass. Reading runs twice: a checking pass that changes nothing and
// throws at the first misfit, then the applying pass, so a bad value anywhere applies nothing.
class ReadState {
public:
    ReadState(ReadOptions options, bool applying) : _options(options), _applying(applying) {}

    bool Applying() const { return _applying; }
    const ReadOptions& Options() const { return _options; }

    // The key path of the value being read: "a.b[2].c".
    std::string Path() const;
    [[noreturn]] void Fail(const std::string& problem) const;

    void PushKey(std::string_view key) { _segments.push_back({key, 0, false}); }
    void PushIndex(size_t index) { _segments.push_back({{}, index, true}); }
    void Pop() { _segments.pop_back(); }

    class Scope {
    public:
        Scope(ReadState& state, std::string_view key) : _state(state) { state.PushKey(key); }
        Scope(ReadState& state, size_t index) : _state(state) { state.PushIndex(index); }
        ~Scope() { _state.Pop(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadState& _state;
    };

private:
    struct Segment {
        std::string_view key;  // the document outlives the pass
        size_t index;
        bool isIndex;
    };
    ReadOptions _options;
    bool _applying;
    std::vector<Segment> _segments;
};

}  // namespace Engine
