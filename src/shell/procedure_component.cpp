#include "shell/procedure_component.h"

#include "base/framework_exception.h"
#include "base/utility/assembly.h"
#include "base/variables.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/frame_loop.h"
#include "shell/game_entry_component.h"
#include "shell/global_accessor.h"

namespace QL {

QL_REGISTER_TYPE(ProcedureComponent);

void ProcedureComponent::Describe(Platform::TypeBuilder& type) {
    using Self = ProcedureComponent;
    type.Field("entryProcedureTypeName", &Self::m_EntryProcedureTypeName)
        .Field("aotProcedureTypeNames", &Self::m_AotProcedureTypeNames)
        .Field("hotfixProcedureTypeNames", &Self::m_HotfixProcedureTypeNames);
}

Procedure::ProcedureBase* ProcedureComponent::CurrentProcedure() const {
    return Module()->CurrentProcedure();
}

Procedure::Procedures ProcedureComponent::GetProcedures(const std::vector<std::string>& typeNames) {
    Procedure::Procedures procedures(typeNames.size());
    for (std::size_t i = 0; i < typeNames.size(); ++i) {
        const Platform::Type* type = Utility::Assembly::GetType(typeNames[i]);
        if (!type) {
            continue;
        }
        procedures[i] = type->CreateInstance<Procedure::ProcedureBase>();
        if (typeNames[i] == m_EntryProcedureTypeName) {
            m_EntryProcedure = procedures[i].get();
        }
    }
    return procedures;
}

void ProcedureComponent::StartHotfixProcedure() {
    Procedure::Procedures procedures = GetProcedures(m_HotfixProcedureTypeNames);
    if (!procedures.empty()) {
        Module()->AddProcedures(std::move(procedures));
    }
}

void ProcedureComponent::OnStart() {
    StartProcedures().Forget();
}

Platform::Task<> ProcedureComponent::StartProcedures() {
    m_EntryProcedure = nullptr;
    Procedure::Procedures procedures = GetProcedures(m_AotProcedureTypeNames);
    if (!m_EntryProcedure) {
        co_return;
    }
    // The type, not the stage, crosses the wait: the machine owns the stage and may go first.
    const Platform::Type& entryType = Platform::DynamicTypeOf(*m_EntryProcedure);
    Module()->Initialize(FrameworkEntry::GetModule<Fsm::IFsmManager>(), std::move(procedures));

    co_await Platform::EndOfFrame();

    if (auto* manager = dynamic_cast<Procedure::ProcedureManager*>(Module().Get())) {
        const auto* entryComponent = _G::GetComponent<GameEntryComponent>();
        if (!entryComponent) {
            throw FrameworkException("The launch scene has no GameEntryComponent.");
        }
        const GameEntryComponent& launch = *entryComponent;
        manager->SetData("EditorResourceMode", VarBoolean::Create(launch.EditorResourceMode()));
        manager->SetData("SkipUpdate", VarBoolean::Create(launch.SkipUpdate()));
        manager->SetData("HasInitPack", VarBoolean::Create(launch.HasInitPack()));
        manager->SetData("ShowSplash", VarBoolean::Create(launch.ShowSplashScreen()));
    }
    Module()->StartProcedure(entryType);
}

}  // namespace QL
