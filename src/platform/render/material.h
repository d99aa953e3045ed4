#pragma once

#include "platform/scene/object.h"

namespace QL::Platform {

/// The asset that says how a surface is drawn.
class Material : public Object {
public:
    explicit Material(std::string name = {}) : Object(std::move(name)) {}
};

}  // namespace QL::Platform
