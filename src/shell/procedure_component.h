#pragma once

#include <string>
#include <vector>

#include "core/procedure_manager.h"
#include "platform/async/task.h"
#include "shell/module_components.h"

namespace QL {

/// Creates the launch stages before the first frame and starts the entry stage at its end; adds
/// the game's own stages at the hand-over.
class ProcedureComponent final : public ModuleComponent<Procedure::IProcedureManager> {
public:
    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] Procedure::IProcedureManager* ProcedureManager() const { return Module().Get(); }

    /// Null until the entry stage has started. Throws FrameworkException until the stages are
    /// made, as the procedure module does.
    [[nodiscard]] Procedure::ProcedureBase* CurrentProcedure() const;

    /// Creates the stages named in `hotfixProcedureTypeNames` and adds them to the running machine.
    void StartHotfixProcedure();

    /// One stage for each name, by the type registry, in order; null where a name finds no type.
    /// A name equal to the entry stage's makes that stage the entry stage. Throws std::bad_cast for
    /// a type that is no procedure.
    [[nodiscard]] Procedure::Procedures GetProcedures(const std::vector<std::string>& typeNames);

private:
    void OnStart() override;
    Platform::Task<> StartProcedures();

    std::string m_EntryProcedureTypeName;
    std::vector<std::string> m_AotProcedureTypeNames;
    std::vector<std::string> m_HotfixProcedureTypeNames;
    /// Borrowed from the procedure module, which owns it once initialised.
    Procedure::ProcedureBase* m_EntryProcedure = nullptr;
};

}  // namespace QL
