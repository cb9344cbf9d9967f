#include "platform/assets/detail/JsonTemplate.h"

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/detail/EntityTreeBuilder.h"
#include "platform/assets/detail/LoadContext.h"
#include "platform/core/Log.h"

namespace lh {

Entity& JsonTemplate::build(Scene& scene, Entity* parent) const {
    try {
        return buildChecked(scene, parent);
    } catch (const LoadError& e) {
        // Only reachable if an asset went bad after validation; keep the frame loop alive.
        debugLog::line(e.what());
        return scene.beginEntity(name_, parent);
    }
}

Entity& JsonTemplate::buildChecked(Scene& scene, Entity* parent) const {
    lib_->beginTemplateBuild(name_, file_);
    struct End {
        AssetLibrary* lib;
        ~End() { lib->endTemplateBuild(); }
    } end{lib_};
    LoadContext ctx;
    ctx.file = file_;
    ctx.assets = lib_;
    ctx.types = &lib_->types();
    ctx.scene = &scene;
    Entity& root = prototype_ ? buildFromPrototype(*prototype_, scene, parent, ctx)
                              : buildEntityTree(data_, scene, parent, ctx);
    ctx.root = &root;
    ctx.resolveAll();
    if (!compiled_) {
        // The tree built without an error: every later copy is made from the data read once.
        compiled_ = true;
        LoadContext once;
        once.file = file_;
        once.assets = lib_;
        once.types = &lib_->types();
        once.scene = &lib_->probeScene();
        prototype_ = compileEntityTree(data_, lib_->probeScene(), once);
    }
    return root;
}

}  // namespace lh
