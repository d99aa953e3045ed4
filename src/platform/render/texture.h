#pragma once

#include "platform/scene/object.h"

namespace QL::Platform {

/// The asset that holds a picture.
class Texture : public Object {
public:
    explicit Texture(std::string name = {}) : Object(std::move(name)) {}
};

}  // namespace QL::Platform
