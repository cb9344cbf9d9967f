#pragma once

namespace lh {

class TypeRegistry;

/// The skin shop, the start-of-run skin and the shop's screen flow.
void registerSkinTypes(TypeRegistry& types);

}  // namespace lh
