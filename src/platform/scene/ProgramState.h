#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace lh {

/// State that lives for the whole program, across scene reloads: the game's "static" fields.
/// Each game unit keeps its own struct here, created on first use; tests call reset().
class ProgramState {
public:
    template <class T>
    T& get() {
        auto it = items_.find(typeid(T));
        if (it == items_.end())
            it = items_.emplace(typeid(T), std::shared_ptr<void>(std::make_shared<T>())).first;
        return *static_cast<T*>(it->second.get());
    }
    void reset() { items_.clear(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> items_;
};

}  // namespace lh
