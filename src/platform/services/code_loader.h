#pragma once

#include <stdexcept>

#include "platform/runtime/bytes.h"

namespace QL::Platform {

/// How a metadata supplement has to match the precompiled module that it completes.
enum class HomologousImageMode { Consistent, SuperSet };

/// Thrown for a code image that is not taken. Nothing of it has run then.
class CodeLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Loads the game's compiled code. It takes code whose signature has been checked (signed_image.h)
/// and nothing else. Main thread only.
class ICodeLoader {
public:
    virtual ~ICodeLoader() = default;

    /// Completes the metadata of a precompiled module; the modules loaded after it may use what it
    /// holds. 0 when it was taken, another number for why not.
    [[nodiscard]] virtual int LoadMetadataForAOTAssembly(ByteView code,
                                                         HomologousImageMode mode) = 0;

    /// Loads a module of game code; its types are in the registry when this returns. Throws
    /// CodeLoadError.
    virtual void LoadAssembly(ByteView code) = 0;
};

}  // namespace QL::Platform
