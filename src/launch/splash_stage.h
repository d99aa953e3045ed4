#pragma once

#include "launch/game_stage_base.h"

namespace QL::GameModes {

/// Settles the language: the stored choice, else the entry component's, which then learns it.
/// Passes on to GameMode_InitRes at once.
class GameMode_Splash final : public GameStageBase {
protected:
    void OnEnter(Procedure::ProcedureOwner& fsm) override;
};

}  // namespace QL::GameModes
