#include "core/procedure_manager.h"

#include "platform/runtime/type_registry.h"

namespace QL::Procedure {
namespace {

using State = Fsm::FsmState<IProcedureManager>;

Fsm::FsmStates<IProcedureManager> AsStates(Procedures procedures) {
    return {std::move_iterator(procedures.begin()), std::move_iterator(procedures.end())};
}

ProcedureBase* AsProcedure(State* state) {
    return state ? &dynamic_cast<ProcedureBase&>(*state) : nullptr;
}

}  // namespace

QL_REGISTER_TYPE(ProcedureManager);

void ProcedureManager::Shutdown() {
    if (m_FsmManager) {
        m_FsmManager->DestroyFsm<IProcedureManager>();
        m_FsmManager = nullptr;
    }
}

ProcedureBase* ProcedureManager::CurrentProcedure() const {
    return AsProcedure(Machine().CurrentState());
}

float ProcedureManager::CurrentProcedureTime() const {
    return Machine().CurrentStateTime();
}

// A restart of the launch initialises the module again, with new procedures.
void ProcedureManager::Initialize(Fsm::IFsmManager& fsmManager, Procedures procedures) {
    if (m_FsmManager) {
        m_FsmManager->DestroyFsm<IProcedureManager>();
    }
    m_FsmManager = &fsmManager;
    fsmManager.CreateFsm<IProcedureManager>(this, AsStates(std::move(procedures)));
}

void ProcedureManager::AddProcedures(Procedures procedures) {
    Machine().AddStates(AsStates(std::move(procedures)));
}

void ProcedureManager::StartProcedure(const Platform::Type& procedureType) {
    Machine().Start(procedureType);
}

bool ProcedureManager::HasProcedure(const Platform::Type& procedureType) const {
    return Machine().HasState(procedureType);
}

ProcedureBase* ProcedureManager::GetProcedure(const Platform::Type& procedureType) const {
    return AsProcedure(Machine().GetState(procedureType));
}

void ProcedureManager::SetData(std::string_view name, Pooled<Variable> data) {
    Machine().SetData(name, std::move(data));
}

bool ProcedureManager::RemoveData(std::string_view name) {
    return Machine().RemoveData(name);
}

ProcedureOwner& ProcedureManager::Machine() const {
    ProcedureOwner* machine = m_FsmManager ? m_FsmManager->GetFsm<IProcedureManager>() : nullptr;
    if (!machine) {
        throw FrameworkException("You must initialize procedure first.");
    }
    return *machine;
}

}  // namespace QL::Procedure
