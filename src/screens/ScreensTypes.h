#pragma once

namespace lh {

class TypeRegistry;

/// Registers the start screen, the start hint, the settings panel and the overlay pages.
void registerScreensTypes(TypeRegistry& types);

}  // namespace lh
