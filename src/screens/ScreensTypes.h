#pragma once

namespace lh {

class TypeRegistry;

/// Registers the audio manager and the screens' behaviours for data.
void registerScreensTypes(TypeRegistry& types);

}  // namespace lh
