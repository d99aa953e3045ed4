#pragma once

#include "base/reference.h"

namespace QL {

/// The base of every event-argument record. A handler borrows the record and copies out what it
/// needs for longer.
class FrameworkEventArgs : public IReference {};

/// A record that an event pool can route.
class BaseEventArgs : public FrameworkEventArgs {
public:
    [[nodiscard]] virtual int Id() const = 0;
};

}  // namespace QL
