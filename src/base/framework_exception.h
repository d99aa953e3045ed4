#pragma once

#include "base/chained_exception.h"

namespace QL {

/// An invalid argument or a broken invariant of the framework.
class FrameworkException : public ChainedException {
public:
    using ChainedException::ChainedException;

    FrameworkException() : ChainedException("A framework error occurred.") {}
};

}  // namespace QL
