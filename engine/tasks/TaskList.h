#pragma once

namespace Engine::detail {

// Intrusive doubly linked lists with a sentinel: a node unlinks itself without knowing its
// list, and linking or unlinking never allocates (waits are registered every frame).
struct TaskListNode {
    TaskListNode* prev = nullptr;
    TaskListNode* next = nullptr;

    TaskListNode() = default;
    TaskListNode(const TaskListNode&) = delete;
    TaskListNode& operator=(const TaskListNode&) = delete;
    ~TaskListNode() { Unlink(); }

    bool Linked() const { return next != nullptr; }
    void Unlink() {
        if (!next) return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

class TaskList {
public:
    TaskList() { _head.prev = _head.next = &_head; }
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;
    ~TaskList() { Clear(); }

    bool Empty() const { return _head.next == &_head; }
    TaskListNode* Front() { return Empty() ? nullptr : _head.next; }
    TaskListNode* Back() { return Empty() ? nullptr : _head.prev; }
    TaskListNode* End() { return &_head; }

    void PushBack(TaskListNode& n) {
        n.Unlink();
        n.prev = _head.prev;
        n.next = &_head;
        _head.prev->next = &n;
        _head.prev = &n;
    }
    // Moves every node of this list to the back of `to`.
    void MoveAllTo(TaskList& to) {
        if (Empty()) return;
        TaskListNode* first = _head.next;
        TaskListNode* last = _head.prev;
        _head.prev = _head.next = &_head;
        first->prev = to._head.prev;
        last->next = &to._head;
        to._head.prev->next = first;
        to._head.prev = last;
    }
    // Moves every node of `from` to the front of this list, keeping their order.
    void PrependAll(TaskList& from) {
        if (from.Empty()) return;
        TaskListNode* first = from._head.next;
        TaskListNode* last = from._head.prev;
        from._head.prev = from._head.next = &from._head;
        last->next = _head.next;
        _head.next->prev = last;
        _head.next = first;
        first->prev = &_head;
    }
    void Clear() {
        while (TaskListNode* n = Front()) n->Unlink();
    }

private:
    TaskListNode _head;
};

}  // namespace Engine::detail
