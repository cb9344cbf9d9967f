#pragma once
#include <cstdint>

namespace lh {

class Entity;

/// A weak reference to an entity: a slot index plus the generation of the slot.
/// Once the entity is removed (at the end of the frame it was destroyed in), the slot's
/// generation moves on and every handle to it resolves to nothing.
class EntityRef {
public:
    EntityRef() = default;
    EntityRef(const Entity* e);  // NOLINT(google-explicit-constructor): a raw entity converts naturally
    EntityRef(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

    Entity* get() const;
    Entity* operator->() const { return get(); }
    Entity& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const EntityRef& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    bool isNull() const { return generation_ == 0; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 never names a live entity
};

/// A weak reference to a component: valid exactly as long as the entity carrying it.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* c);  // NOLINT(google-explicit-constructor)
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

    T* get() const { return entity_.get() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return entity_ == o.entity_ && ptr_ == o.ptr_; }

private:
    EntityRef entity_;
    T* ptr_ = nullptr;
};

}  // namespace lh
