#pragma once

namespace lh {

/// Base of everything the type registry can create and fill from data: components and
/// data assets.
class Object {
public:
    virtual ~Object() = default;
};

}  // namespace lh
