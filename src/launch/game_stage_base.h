#pragma once

#include "core/procedure_manager.h"

/// The stages of a launch, from the first frame to the hand-over to the game's code. They run on
/// the main thread, in the procedure module's machine, and talk to the launch screen only through
/// the launch events.
namespace QL::GameModes {

/// The base of every launch stage, the system's and the game's. It adds nothing to a procedure but
/// the kinship: the stages share values only through the machine's named data.
class GameStageBase : public Procedure::ProcedureBase {
protected:
    GameStageBase() = default;
};

}  // namespace QL::GameModes
