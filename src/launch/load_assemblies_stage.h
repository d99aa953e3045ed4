#pragma once

#include <optional>
#include <string>
#include <vector>

#include "launch/game_stage_base.h"
#include "platform/async/task.h"

namespace QL::GameModes {

/// Loads the game's code and hands the launch over to it: the stages named in the procedure
/// component's `hotfixProcedureTypeNames` join the machine, which changes to the one whose class
/// name ends with "GameMode_Preload".
///
/// The code comes as "AotDlls/{0}.bytes", metadata supplements of precompiled modules, and
/// "HotfixDlls/{0}.bytes", modules of game code, for the names in "Config/DllConfig.json". Every
/// image is read and its signature checked against the environment's code-signing key before any
/// reaches the code loader, so that a set with one bad image runs none of them; the loader gets
/// the code without its signature, the supplements first, each list in its order.
///
/// A failure on the way, a broken configuration included, goes to the log console as an error that
/// names the file, and the launch stays here. So does a failed hand-over, which is not retried.
class GameMode_LoadAssemblies final : public GameStageBase {
public:
    /// The launch configuration. Both lists have to be there; either may be empty.
    struct DllConfig {
        std::optional<std::vector<std::string>> AotDllNames;
        std::optional<std::vector<std::string>> HotfixDllNames;

        static void Describe(Platform::TypeBuilder& type);
    };

    static constexpr std::string_view ConfigName = "Config/DllConfig.json";

    /// Starts the load without waiting for it. It runs once in the stage's life.
    void LoadHotfix();

    /// Reads and checks every "AotDlls/{0}.bytes" of the names, and then hands them to the code
    /// loader in their order. Ends with the stage.
    Platform::Task<> LoadMetadataForAOTAssemblies(std::vector<std::string> aotDllNames);

protected:
    void OnInit(Procedure::ProcedureOwner& fsm) override;
    void OnEnter(Procedure::ProcedureOwner& fsm) override;
    void OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                  float realElapseSeconds) override;

private:
    Platform::Task<> LoadAll();
    void HandOver(Procedure::ProcedureOwner& fsm);

    bool m_RunOnceGuard = false;
    bool m_LoadFinished = false;
};

}  // namespace QL::GameModes
