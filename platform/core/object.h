// Identity and lifetime of everything that can be destroyed.
//
// Every GameObject and Component is an Object with a slot in one process-wide
// table. A Ref<T> holds the slot index and its generation; it reads as absent
// (null) once the target has been destroyed, even from class-wide fields that
// outlive a scene reload. Objects are compared by identity.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace eng {

struct ObjectId {
    uint32_t index = 0;  // 0 is "none"
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

// Raised when code uses an absent reference where a value is needed. The
// frame catches it like any hook error and logs which object and hook.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    static constexpr const char* kRefTypeName = "Object";

    ObjectId id() const { return id_; }
    // "GameObject 'Name'" or "Type on 'Name'": used in error lines.
    virtual std::string DebugName() const = 0;
    // True from the Destroy call until the end of the frame, when it goes away.
    bool destroying() const { return destroying_; }

protected:
    Object();
    bool destroying_ = false;

private:
    ObjectId id_;
};

namespace detail {
Object* Resolve(ObjectId id);
[[noreturn]] void ThrowMissing(ObjectId id, const char* type);
}  // namespace detail

// Generation-checked reference. Cheap to copy; never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
    Ref(T& p) : id_(static_cast<const Object&>(p).id()) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The target, or nullptr when unset or destroyed.
    T* get() const { return static_cast<T*>(detail::Resolve(id_)); }
    explicit operator bool() const { return get() != nullptr; }
    // Throws MissingReference when absent.
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* p = get();
        if (!p) detail::ThrowMissing(id_, T::kRefTypeName);
        return *p;
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

private:
    ObjectId id_;
};

}  // namespace eng
