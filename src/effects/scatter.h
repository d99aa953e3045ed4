#pragma once

#include <optional>
#include <vector>

#include "platform/render/render_target.h"
#include "platform/runtime/math.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace QL::Test {

/// A behaviour of the test scenes that has fields only.
class Scatter : public Platform::Component {
public:
    static void Describe(Platform::TypeBuilder& type);

    static inline const int s_TintColor = Platform::PropertyToId("_TintColor");

    float radius = 0.2F;
    std::vector<Platform::Handle<Platform::Transform>> cacheChildren;
    std::optional<Platform::Rect> m_Boundary;
};

}  // namespace QL::Test
