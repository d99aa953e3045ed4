#pragma once

#include "platform/scene/object.h"

namespace QL::Platform {

/// The program that a material draws with; the backend compiles it from its asset.
class Shader : public Object {
public:
    explicit Shader(std::string name = {}, int passCount = 1)
        : Object(std::move(name)), m_PassCount(passCount) {}

    [[nodiscard]] int PassCount() const { return m_PassCount; }

private:
    int m_PassCount;
};

}  // namespace QL::Platform
