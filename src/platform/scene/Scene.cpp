/*
 * Keeps a scene's entities from creation to removal and calls their components' handlers in order.
 * An entity is begun silently; finishCreation then makes its tree live, wakes it and activates the
 * active part, which enters it in the class, tag and name lists that lookups read. The frame
 * stages work from active_, where a behaviour stays while it is enabled on an active entity, and
 * call only those that runStarts has started. destroy merely marks and queues; endFrame does the
 * removal, so raw pointers held by the lists and snapshots stay valid through the stages.
 * Ownership sits in owned_ alone, and the other containers must be emptied of an entity before it
 * is freed.
 */
#include "platform/scene/Scene.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

#include "platform/scene/RoutineScheduler.h"
#include "platform/time/FrameTime.h"

namespace lh {

namespace {
// Lets findAllWithTag return a reference even when the tag has no list.
const std::vector<Entity*> kNoEntities;
}

size_t Scene::slotOf(const std::type_info& type) {
    // Shared by every scene of the program (tests and tools run several, on more than one thread).
    static std::mutex guard;
    static std::unordered_map<std::type_index, size_t> slots;
    std::lock_guard<std::mutex> lock(guard);
    // The size is taken before the insertion, so the first class gets 0, the next 1, and a class
    // already present keeps its number.
    return slots.try_emplace(std::type_index(type), slots.size()).first->second;
}

// The slot is remembered in the component, so only its first call needs the type at all. The
// returned reference lasts only until byType_ next grows.
std::vector<Component*>& Scene::byType(Component& c) {
    if (c.typeSlot_ < 0) {
        // Each new component asks once; the classes seen last answer without the shared table.
        // (A class whose type_info sits at another address just misses here.)
        struct Seen {
            const std::type_info* type = nullptr;
            int slot = -1;
        };
        thread_local std::array<Seen, 64> seen{};
        const std::type_info& type = typeid(c);
        // One entry per position: a class that lands on a taken one replaces it and the older
        // class asks the shared table again. For a type_info at 0x1230 the shift gives 291, and
        // 291 % 64 is entry 35.
        Seen& s = seen[(reinterpret_cast<uintptr_t>(&type) >> 4) % seen.size()];
        if (s.type != &type) s = {&type, static_cast<int>(slotOf(type))};
        c.typeSlot_ = s.slot;
    }
    const auto slot = static_cast<size_t>(c.typeSlot_);
    // Slots are numbered for the whole program, so this scene's table may be shorter: slot 5 with
    // a table of 3 grows it to 6, with empty lists between.
    if (slot >= byType_.size()) byType_.resize(slot + 1);
    return byType_[slot];
}

// Gives the second list a component is filed in, or null if it names no further type. In
// interfaceSlot_, -2 means not asked yet and -1 means asked, with none.
std::vector<Component*>* Scene::byInterface(Component& c) {
    if (c.interfaceSlot_ == -2) {
        const std::type_info* type = c.alsoFoundAs();
        c.interfaceSlot_ = type ? static_cast<int>(slotOf(*type)) : -1;
    }
    if (c.interfaceSlot_ < 0) return nullptr;
    const auto slot = static_cast<size_t>(c.interfaceSlot_);
    if (slot >= byType_.size()) byType_.resize(slot + 1);
    return &byType_[slot];
}

void Scene::index(Component& c) {
    byType(c).push_back(&c);
    if (auto* v = byInterface(c)) v->push_back(&c);
}

void Scene::unindex(Component& c) {
    auto drop = [&c](std::vector<Component*>& v) {
        // Erasing in place keeps the rest in activation order, which find() relies on when it
        // returns the front. A component that is not listed is left alone.
        auto pos = std::find(v.begin(), v.end(), &c);
        if (pos != v.end()) v.erase(pos);
    };
    drop(byType(c));
    if (auto* v = byInterface(c)) drop(*v);
}

Scene::Scene(Services& services) : services_(&services) {}

Scene::~Scene() {
    // Tear down without running game handlers: the program is ending.
    if (services_->routines) services_->routines->stopEverything();
    pendingStart_.clear();
    active_.clear();
    byType_.clear();
    byTag_.clear();
    byName_.clear();
    roots_.clear();
    // Children before parents is not required (entities do not touch each other on
    // destruction), but components must go before the services they talk to, which the
    // engine guarantees by destroying the scene first.
    owned_.clear();
}

void Scene::eraseOne(std::vector<Entity*>& v, Entity* e) {
    auto it = std::find(v.begin(), v.end(), e);
    if (it != v.end()) v.erase(it);
}

// ---- creating -----------------------------------------------------------------------------

Entity& Scene::beginEntity(std::string name, Entity* parent) {
    auto owned = std::unique_ptr<Entity>(new Entity(*this));
    Entity& e = *owned;
    // Must equal the entity's position in owned_, since freeEntities uses it to reach the owner
    // without a search.
    e.ownIndex_ = owned_.size();
    e.creationOrder_ = nextCreationOrder_++;
    owned_.push_back(std::move(owned));
    ++entityCount_;
    e.name_ = std::move(name);
    if (parent) {
        // Linked directly, without the change handlers; the entity is not live yet and appears in
        // no lookup list.
        e.parent_ = parent;
        parent->children_.push_back(&e);
    } else {
        roots_.push_back(&e);
    }
    return e;
}

Entity& Scene::createEntity(std::string name, Entity* parent) {
    Entity& e = beginEntity(std::move(name), parent);
    finishCreation(e);
    return e;
}

// Works in passes over the whole tree: flags first, then every awake, then activation. An awake
// can therefore reach any entity of the tree with its flags set, and no onEnable from the
// activation pass comes before the last awake.
void Scene::finishCreation(Entity& root) {
    // Pre-order list of the new tree.
    std::vector<Entity*> tree;
    std::vector<Entity*> stack{&root};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        // A subtree that is already live is passed over whole, so its handlers are not run a
        // second time.
        if (e->live_) continue;
        tree.push_back(e);
        // Pushed in reverse so that the first child is popped first: with children A and B, A and
        // everything under it come before B.
        for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it) stack.push_back(*it);
    }
    for (Entity* e : tree) {
        e->live_ = true;
        const Entity* p = e->parent_;
        // Relies on the parent being earlier in the list: its flag is already settled, so an
        // inactive root makes the whole tree inactive in one pass.
        e->activeInHierarchy_ = e->activeSelf_ && (!p || p->activeInHierarchy_);
    }
    for (Entity* e : tree)
        for (size_t i = 0; i < e->components_.size(); ++i) {
            Component* c = e->components_[i].get();
            if (auto* b = c->asBehaviour()) {
                // The tree is live by now, so a behaviour added from another's awake was already
                // woken by onComponentAdded.
                if (b->awoken_) continue;
                b->awoken_ = true;
            }
            c->awake();
        }
    for (Entity* e : tree)
        if (e->activeInHierarchy_ && !e->destroyed_) onEntityActivated(*e);
}

Entity& Scene::instantiate(const EntityTemplate& t, Vec3 position, float rotation, Entity* parent) {
    Entity& root = t.build(*this, parent);
    // Placed before finishCreation so that awake and onEnable already see the final position and
    // rotation.
    root.setPosition(position);
    root.setRotation(rotation);
    finishCreation(root);
    return root;
}

Entity& Scene::instantiate(const EntityTemplate& t, Entity* parent) {
    Entity& root = t.build(*this, parent);
    finishCreation(root);
    return root;
}

void Scene::onComponentAdded(Entity& e, Component& c) {
    if (!e.live_) return;  // the tree's finishCreation runs the handlers
    auto* b = c.asBehaviour();
    if (b) b->awoken_ = true;
    c.awake();
    if (!e.activeInHierarchy_) return;
    // Filed whether enabled or not, so find() and findAll() also return disabled behaviours of
    // active entities.
    index(c);
    if (b) {
        if (b->enabled_) {
            addActiveBehaviour(*b);
            b->onEnable();
        }
    } else {
        c.onEnable();
    }
}

// ---- activity -----------------------------------------------------------------------------

void Scene::onEntityActivated(Entity& e) {
    ++activeEntityCount_;
    // The lists are filled before any onEnable runs, so a handler can already find its own entity
    // and components.
    for (auto& c : e.components_) index(*c);
    byTag_[e.tag_].push_back(&e);
    if (!e.name_.empty()) byName_[e.name_].push_back(&e);
    enableComponents(e);
}

// Takes the entity out of the lists before onDisable runs, so lookups made in those handlers no
// longer return it. Its present tag and name are used as keys, which is why onTagChanged and
// onNameChanged must move the entry on each change.
void Scene::onEntityDeactivated(Entity& e) {
    --activeEntityCount_;
    for (auto& c : e.components_) unindex(*c);
    eraseOne(byTag_[e.tag_], &e);
    if (!e.name_.empty()) eraseOne(byName_[e.name_], &e);
    disableComponents(e);
    e.stopAllRoutines();
}

void Scene::enableComponents(Entity& e) {
    // Index-based: a handler may add components to its own entity.
    for (size_t i = 0; i < e.components_.size(); ++i) {
        Component* c = e.components_[i].get();
        if (!e.activeInHierarchy_) return;  // a handler switched the entity off again
        if (auto* b = c->asBehaviour()) {
            if (!b->enabled_) continue;
            addActiveBehaviour(*b);
            b->onEnable();
        } else {
            c->onEnable();
        }
    }
}

void Scene::disableComponents(Entity& e) {
    for (size_t i = 0; i < e.components_.size(); ++i) {
        Component* c = e.components_[i].get();
        if (auto* b = c->asBehaviour()) {
            // A behaviour that was switched off earlier had its onDisable then, through
            // onBehaviourEnabledChanged.
            if (!b->enabled_) continue;
            removeActiveBehaviour(*b);
            b->onDisable();
        } else {
            c->onDisable();
        }
    }
}

void Scene::addActiveBehaviour(Behaviour& b) {
    active_.push_back(&b);
    // started_ is never reset here, so a behaviour switched off and on again is not queued for a
    // second start.
    if (!b.started_) pendingStart_.push_back(&b);
}

void Scene::removeActiveBehaviour(Behaviour& b) {
    auto it = std::find(active_.begin(), active_.end(), &b);
    if (it != active_.end()) active_.erase(it);
    // Switched off before its first start, it leaves the queue too; addActiveBehaviour queues it
    // again when it is next enabled.
    auto p = std::find(pendingStart_.begin(), pendingStart_.end(), &b);
    if (p != pendingStart_.end()) pendingStart_.erase(p);
}

void Scene::onBehaviourEnabledChanged(Behaviour& b) {
    // Nothing to do on an inactive entity: enableComponents reads enabled_ when the entity is
    // activated.
    if (!b.entity().activeInHierarchy_) return;
    if (b.enabled_) {
        addActiveBehaviour(b);
        b.onEnable();
    } else {
        removeActiveBehaviour(b);
        b.onDisable();
    }
}

void Scene::onTagChanged(Entity& e, const std::string& oldTag) {
    if (!e.activeInHierarchy_) return;
    // The entity already carries the new tag, so the old list can only be found through oldTag. It
    // joins the back of the new list, behind those findWithTag would return first.
    eraseOne(byTag_[oldTag], &e);
    byTag_[e.tag_].push_back(&e);
}

void Scene::onNameChanged(Entity& e, const std::string& oldName) {
    if (!e.activeInHierarchy_) return;
    if (!oldName.empty()) eraseOne(byName_[oldName], &e);
    if (!e.name_.empty()) byName_[e.name_].push_back(&e);
}

void Scene::onRootsChanged(Entity& e, Entity* oldParent) {
    // parent_ already holds the new parent here. A move from one parent to another meets neither
    // condition and leaves roots_ as it is.
    if (!oldParent && e.parent_) eraseOne(roots_, &e);
    if (oldParent && !e.parent_) roots_.push_back(&e);
}

// ---- lookups ------------------------------------------------------------------------------

Entity* Scene::findWithTag(std::string_view tag) const {
    const auto& v = findAllWithTag(tag);
    return v.empty() ? nullptr : v.front();
}

const std::vector<Entity*>& Scene::findAllWithTag(std::string_view tag) const {
    auto it = byTag_.find(std::string(tag));
    return it == byTag_.end() ? kNoEntities : it->second;
}

Entity* Scene::findByName(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    // A list stays in the map after its last entity leaves, so finding the name does not mean
    // there is an entity.
    return it == byName_.end() || it->second.empty() ? nullptr : it->second.front();
}

Entity* Scene::findPath(std::string_view path) const {
    Entity* cur = nullptr;
    size_t start = 0;
    // "Screens/GameOver" gives "Screens" with the slash at 7, then "GameOver" from 8, where no
    // further slash ends the walk. Start may equal the size, so an empty path or a trailing slash
    // looks for an entity with an empty name.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        Entity* next = nullptr;
        if (!cur) {
            for (Entity* r : roots_)
                if (r->name_ == part) {
                    next = r;
                    break;
                }
        } else {
            next = cur->childAny(part);
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return cur;
}

// ---- frame stages -------------------------------------------------------------------------

void Scene::runStarts() {
    // Repeats until nothing is queued, so behaviours enabled by a start() are started in the same
    // call. If A's start turns B off and on, B is in both the batch and the new queue, and the
    // started_ test keeps it from starting twice.
    while (!pendingStart_.empty()) {
        std::vector<Behaviour*> batch;
        batch.swap(pendingStart_);
        for (Behaviour* b : batch) {
            // An entity destroyed before its first frame never starts (a duplicate that
            // removed itself in awake, say).
            if (b->started_ || !b->isActiveAndEnabled() || b->entity().isDestroyed()) continue;
            b->started_ = true;
            b->start();
        }
    }
}

template <class F>
void Scene::forEachActive(uint8_t stage, F&& f) {
    // A snapshot: handlers may enable, disable or create behaviours. Those switched off
    // meanwhile are skipped; those created meanwhile wait for the next stage.
    // The buffer is kept from stage to stage; a stage run from inside another gets its own.
    std::vector<Behaviour*> nested;
    std::vector<Behaviour*>& snapshot = inStage_ ? nested : stageSnapshot_;
    snapshot.clear();
    for (Behaviour* b : active_)
        if (!(b->idleStages_ & stage)) snapshot.push_back(b);
    // Only the outermost stage clears the flag. If a nested one did, the next nested stage would
    // overwrite stageSnapshot_ while the outer loop still walks it.
    const bool outer = !inStage_;
    inStage_ = true;
    for (Behaviour* b : snapshot)
        if (b->started_ && b->isActiveAndEnabled()) f(*b);
    if (outer) inStage_ = false;
}

void Scene::runFixedUpdate() {
    forEachActive(Behaviour::kFixedStage, [](Behaviour& b) { b.fixedUpdate(); });
}

void Scene::runUpdate() {
    forEachActive(Behaviour::kUpdateStage, [](Behaviour& b) { b.update(); });
}

void Scene::runLateUpdate() {
    forEachActive(Behaviour::kLateStage, [](Behaviour& b) { b.lateUpdate(); });
}

// ---- destroying ---------------------------------------------------------------------------

void Scene::destroy(Entity* e, float delay) {
    if (!e || e->destroyed_) return;
    if (delay > 0) {
        double now = services_->time ? services_->time->time : 0.0;
        // destroyed_ stays false during the delay, so an immediate destroy can still overtake this
        // one. The entry holds a reference that turns empty if the entity goes first. Without a
        // clock, time counts as 0.
        delayed_.push_back({e->ref(), now + delay});
        return;
    }
    e->destroyed_ = true;
    destroyQueue_.push_back(e);
}

void Scene::removeNow(Entity& root) {
    // Handlers first (onDisable of the active part, then onDestroy), with the tree intact.
    std::vector<Entity*> tree;
    std::vector<Entity*> stack{&root};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        tree.push_back(e);
        for (Entity* c : e->children_) stack.push_back(c);
    }
    // Marked before any handler runs, so a destroy() of one of these entities from onDisable or
    // onDestroy returns at once and queues nothing that is freed below.
    for (Entity* e : tree) e->destroyed_ = true;
    for (Entity* e : tree)
        if (e->activeInHierarchy_) {
            e->activeInHierarchy_ = false;
            onEntityDeactivated(*e);
        }
    for (Entity* e : tree) {
        // Also covers entities that were already inactive, which the loop above passed over.
        e->stopAllRoutines();
        for (auto& c : e->components_) {
            auto* b = c->asBehaviour();
            // A behaviour that never had its awake gets no onDestroy either.
            if (b && !b->awoken_) continue;
            c->onDestroy();
        }
    }
    if (root.parent_) {
        auto& sib = root.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &root), sib.end());
    } else {
        eraseOne(roots_, &root);
    }
    freeEntities(tree);
}

void Scene::discardUnfinished(Entity& root) {
    // A live tree is refused: it is owed its handlers and may stand in the lookup lists, which
    // only removeNow takes care of.
    if (root.live_) return;
    std::vector<Entity*> tree;
    std::vector<Entity*> stack{&root};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        tree.push_back(e);
        for (Entity* c : e->children_) stack.push_back(c);
    }
    if (root.parent_) {
        auto& sib = root.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &root), sib.end());
    } else {
        eraseOne(roots_, &root);
    }
    freeEntities(tree);
}

void Scene::discardAllUnfinished() {
    // Collected first because discardUnfinished erases from roots_, which would upset a loop over
    // it.
    std::vector<Entity*> unfinished;
    for (Entity* r : roots_)
        if (!r->live_) unfinished.push_back(r);
    for (Entity* r : unfinished) discardUnfinished(*r);
}

void Scene::freeEntities(const std::vector<Entity*>& tree) {
    // Children come after their parent in `tree`, so freeing in reverse frees leaves first.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        Entity* e = *it;
        size_t i = e->ownIndex_;
        // The last owner takes the freed place, so nothing else shifts. With A, B, C, D and B
        // freed, D moves to position 1, its ownIndex_ becomes 1, and the last element, now B, is
        // popped.
        if (i != owned_.size() - 1) {
            std::swap(owned_[i], owned_.back());
            owned_[i]->ownIndex_ = i;
        }
        owned_.pop_back();  // deletes e
        --entityCount_;
    }
}

void Scene::endFrame() {
    if (!delayed_.empty()) {
        double now = services_->time ? services_->time->time : 0.0;
        std::vector<PendingDestroy> keep;
        std::vector<PendingDestroy> due;
        // The small margin lets a time that falls short of due by rounding alone still count. With
        // a delay of 0.5 asked for at 2.0, the entity goes in the first frame whose time reaches
        // 2.5.
        for (auto& d : delayed_) (now + 1e-9 >= d.due ? due : keep).push_back(d);
        delayed_.swap(keep);
        // Called without a delay, this puts the entity in destroyQueue_, which the loop below
        // empties in this same frame.
        for (auto& d : due)
            if (Entity* e = d.entity.get()) destroy(e);
    }
    while (!destroyQueue_.empty()) {
        std::vector<EntityRef> batch;
        // References, because a batch may hold both a parent and its child: removing the parent
        // frees the child, whose reference then yields null. Entities that handlers destroy
        // meanwhile form the next batch.
        for (Entity* e : destroyQueue_) batch.push_back(e->ref());
        destroyQueue_.clear();
        for (auto& r : batch)
            if (Entity* e = r.get()) removeNow(*e);
    }
    if (reloadRequested_) {
        // Cleared first, so a request made while the builder runs is kept for the end of the next
        // frame.
        reloadRequested_ = false;
        reloadNow();
    }
}

void Scene::reloadNow() {
    // Gathered before removing, since removeNow edits roots_. Only roots are asked whether they
    // survive; children share the fate of their root.
    std::vector<EntityRef> doomed;
    for (Entity* r : roots_)
        if (!r->survivesReload_) doomed.push_back(r->ref());
    for (auto& r : doomed)
        if (Entity* e = r.get()) removeNow(*e);
    destroyQueue_.clear();
    // Delayed removals of surviving entities keep their due time; only entries whose entity is
    // gone are dropped.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const PendingDestroy& d) { return !d.entity; }),
                   delayed_.end());
    load();
}

void Scene::load() {
    if (builder_) builder_(*this);
}

}  // namespace lh
