#pragma once

#include <memory>

#include "platform/services/code_loader.h"

namespace QL::Desktop {

/// Why a metadata supplement was not taken.
enum class SupplementStatus { Taken = 0, NoMemoryFile = 1, Refused = 2 };

/// Loads shared objects straight from memory, through a memory file that stays open while its code
/// is loaded. A supplement's symbols are made global, so that the modules after it link against
/// them; a module's stay its own. An image that is loaded already, byte for byte, is not loaded
/// again: its types are in the registry, and its static initialisers have run. Nothing is ever
/// unloaded, because the registry keeps pointers into the code.
///
/// An image is refused, before any of it is mapped, when it is no shared object for this machine or
/// is cut off; and when the dynamic linker refuses it, with its reason. A refused supplement is
/// logged as a warning. Main thread only.
[[nodiscard]] std::unique_ptr<Platform::ICodeLoader> MakeCodeLoader();

}  // namespace QL::Desktop
