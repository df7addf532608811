#pragma once
// Generational handles. Every scene object and component owns one slot of the process-wide
// handle table; a Ref stores (slot, generation) and reads as empty once the target is gone.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace grit {

class HandleTarget;

namespace detail {
struct HandleSlot {
    HandleTarget* target = nullptr;
    uint32_t generation = 1;
};
// The table is process-wide, like the heap it indexes: a Ref kept in a class-wide slot stays
// safe to read after the engine that made its target is gone.
struct HandleTable {
    std::vector<HandleSlot> slots;
    std::vector<uint32_t> freeList;
    uint32_t acquire(HandleTarget* target);
    void release(uint32_t index);
};
inline constinit HandleTable gHandles{};
}  // namespace detail

/// Base of everything a Ref can point at.
class HandleTarget {
public:
    HandleTarget() : index_(detail::gHandles.acquire(this)) {}
    HandleTarget(const HandleTarget&) = delete;
    HandleTarget& operator=(const HandleTarget&) = delete;
    virtual ~HandleTarget() { detail::gHandles.release(index_); }
    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return detail::gHandles.slots[index_].generation; }

private:
    uint32_t index_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) {
        if (target) {
            index_ = target->handleIndex();
            generation_ = target->handleGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : index_(other.rawIndex()), generation_(other.rawGeneration()) {}

    /// The live target, or nullptr once it has been destroyed.
    T* get() const {
        const auto& slots = detail::gHandles.slots;
        if (index_ < slots.size() && slots[index_].generation == generation_)
            return static_cast<T*>(slots[index_].target);
        return nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { index_ = 0, generation_ = 0; }

    template <class U>
    bool operator==(const Ref<U>& o) const {
        return index_ == o.rawIndex() && generation_ == o.rawGeneration();
    }
    bool operator==(const T* p) const { return get() == p; }
    uint32_t rawIndex() const { return index_; }
    uint32_t rawGeneration() const { return generation_; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // generation 0 is never issued: an empty Ref never resolves
};

/// Ref of a more derived type, empty when the target is not a U.
template <class U, class T>
Ref<U> refCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace grit
