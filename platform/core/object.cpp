/*
 * Gives every Object a slot in a process-wide table and resolves ids back to live objects. The
 * constructor takes a freed slot or appends one, and the destructor empties it and returns it to
 * the free list. Resolve compares generations, so an id kept after its target's destruction yields
 * null even when the slot is in use again.
 */
#include "platform/core/object.h"

#include <vector>

namespace eng {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots{1};  // slot 0 is never used
    std::vector<uint32_t> free;
};

// Inlined: every Ref read goes through here, and the call would cost more
// than the lookup.
[[gnu::always_inline]] inline Table& table() {
    static Table t;
    return t;
}

}  // namespace

Object::Object() {
    Table& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& s = t.slots[index];
    s.object = this;
    id_ = {index, s.generation};
}

Object::~Object() {
    Table& t = table();
    Slot& s = t.slots[id_.index];
    s.object = nullptr;
    // An object with id {5, 1} leaves slot 5 at generation 2, so the old id no longer matches.
    ++s.generation;
    t.free.push_back(id_.index);
}

namespace detail {

Object* Resolve(ObjectId id) {
    if (id.index == 0) return nullptr;
    Table& t = table();
    if (id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

void ThrowMissing(ObjectId id, const char* type) {
    if (id.index == 0)
        throw MissingReference(std::string("a ") + type + " reference is not set (assign it in the scene data)");
    throw MissingReference(std::string("the ") + type + " this reference points to has been destroyed");
}

}  // namespace detail
}  // namespace eng
