#pragma once

#include "platform/scene/component.h"

namespace QL {

/// A component of the launch scene that _G can find.
class ModuleComponentBase : public Platform::Component {
protected:
    /// Registers the component in _G. An override calls it first.
    void OnCreate() override;
};

}  // namespace QL
