#pragma once

#include "platform/scene/component.h"

namespace QL {

/// Lets its object survive the loading of other scenes.
class GameInstanceComponent final : public Platform::Component {
private:
    void OnCreate() override;
};

}  // namespace QL
