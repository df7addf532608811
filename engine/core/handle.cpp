// The process-wide handle table behind Ref.
#include "engine/core/handle.h"

namespace grit::detail {

uint32_t HandleTable::acquire(HandleTarget* target) {
    if (slots.empty()) slots.push_back({nullptr, 0});  // slot 0 stays the null handle
    if (!freeList.empty()) {
        uint32_t index = freeList.back();
        freeList.pop_back();
        slots[index].target = target;
        return index;
    }
    slots.push_back({target, 1});
    return static_cast<uint32_t>(slots.size() - 1);
}

void HandleTable::release(uint32_t index) {
    HandleSlot& s = slots[index];
    s.target = nullptr;
    if (++s.generation == 0) s.generation = 1;
    freeList.push_back(index);
}

}  // namespace grit::detail
