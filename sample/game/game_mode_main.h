#pragma once

#include "core/procedure_manager.h"

namespace SampleGame {

/// The game's own stage after the preload: its scene is up, and the game is played here. The
/// launch scene does not name it; the preload adds it to the running machine and changes to it, so
/// that it comes with the game's code and needs no new package.
class GameMode_Main final : public QL::Procedure::ProcedureBase {
protected:
    void OnEnter(QL::Procedure::ProcedureOwner& fsm) override;
};

/// Adds GameMode_Main to the procedure module's machine unless it is there already.
void AddMain();

}  // namespace SampleGame
