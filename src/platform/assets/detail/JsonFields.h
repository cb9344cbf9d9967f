#pragma once
// Private to the platform's implementation files: what the entity builder and the library
// share with the field readers.
#include <string>

#include "platform/assets/detail/JsonValue.h"

namespace lh {

class LoadContext;
class Object;
struct TypeInfo;

/// The message for a value of the wrong kind: "expected <what>, got a string".
std::string expected(const char* what, const nlohmann::json& j);

/// Reads every member of `object` into the field of that name of `obj`, of type `info`; an
/// unknown field or a bad value fails. `skipType`: the "type" member names the type itself.
void applyFields(Object& obj, const TypeInfo& info, const nlohmann::json& object, LoadContext& ctx, bool skipType);

}  // namespace lh
