#pragma once

namespace lh {

class TypeRegistry;

/// The cameras' behaviours, as scene data names them.
void registerCameraTypes(TypeRegistry& types);

}  // namespace lh
