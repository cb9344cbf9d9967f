/*
 * Tracks the place in the file for error messages and turns entity paths into entities once the
 * tree stands. Faults leave as LoadError, either at the current place or at one stored earlier.
 */
#include "platform/assets/detail/LoadContext.h"

#include "platform/assets/AssetLibrary.h"
#include "platform/core/JsonPointer.h"
#include "platform/scene/Entity.h"

namespace lh {

std::string LoadContext::here() const {
    std::string out;
    for (const auto& p : pointer)
        out += "/" + jsonPointerToken(p);
    return out.empty() ? "/" : out;
}

void LoadContext::fail(const std::string& what) const {
    throw LoadError(file, here(), what);
}

void LoadContext::failAt(const std::string& where, const std::string& what) const {
    throw LoadError(file, where, what);
}

// In a scene the first part picks a root by name, the first match winning, and the rest is walked
// from there: "a/b" is child b of root a. In a template the whole path starts at `root`.
Entity* LoadContext::resolvePath(const std::string& path) const {
    if (sceneRoots) {
        auto slash = path.find('/');
        std::string first = path.substr(0, slash);
        Entity* cur = nullptr;
        for (Entity* r : *sceneRoots)
            if (r->name() == first) {
                cur = r;
                break;
            }
        if (!cur) return nullptr;
        return slash == std::string::npos ? cur : walk(cur, path.substr(slash + 1));
    }
    if (!root) return nullptr;
    // An empty path has to be caught here, since `walk` would look for a child with an empty name.
    if (path.empty() || path == ".") return root;
    return walk(root, path);
}

void LoadContext::resolveAll() {
    for (auto& d : deferred) {
        Entity* e = resolvePath(d.path);
        // Uses the stored place because the segments pushed while reading the reference are long
        // popped.
        if (!e) failAt(d.where, "no entity at path \"" + d.path + "\"");
        std::string err = d.assign(e);
        if (!err.empty()) failAt(d.where, err);
    }
    deferred.clear();
}

Entity* LoadContext::walk(Entity* from, const std::string& rest) {
    Entity* cur = from;
    size_t start = 0;
    while (cur && start <= rest.size()) {
        size_t slash = rest.find('/', start);
        std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // A null from a missing child, or from ".." at a root, ends the loop and is the result.
        cur = part == "." ? cur : (part == ".." ? cur->parent() : cur->childAny(part));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return cur;
}

}  // namespace lh
