#pragma once

namespace lh {

class TypeRegistry;

/// Registers the platform's components (bodies, colliders, sprites, labels, voices ...) so that
/// data can name them. The engine adds the asset providers (pictures, clips) itself.
void registerPlatformTypes(TypeRegistry& types);

}  // namespace lh
