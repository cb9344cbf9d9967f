#pragma once
#include <memory>

namespace lh {

class AssetLibrary;
class PictureLibrary;
class TypeRegistry;

/// Registers the render components and their records for data: "Sprite", "Polyline",
/// "ParticleEffect", "Animator", "Camera" (and "AnimatorState", "AnimationFrame",
/// "AnimationCurve", "AnimationEvent"). Pictures are named in data once a PictureLibrary has
/// been added to the AssetLibrary (PictureLibrary::addProviderTo).
void registerRenderTypes(TypeRegistry& types);

/// The same, and a PictureLibrary over the asset directory becomes the picture provider of
/// `assets`, which keeps it alive. It is returned for pictures composed at run time.
std::shared_ptr<PictureLibrary> registerRenderTypes(TypeRegistry& types, AssetLibrary& assets);

}  // namespace lh
