#pragma once

namespace lh {

class TypeRegistry;

/// Registers the shared services' behaviours (audio, advertising, month, review) and the pop-ups
/// they open, for data.
void registerServicesTypes(TypeRegistry& types);

}  // namespace lh
