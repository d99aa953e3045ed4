#pragma once

#include "core/framework_module.h"
#include "core/fsm/fsm_manager.h"

namespace QL::Procedure {

class IProcedureManager;

using ProcedureOwner = Fsm::IFsm<IProcedureManager>;

/// A stage in the life of the application: a state of the procedure module's machine.
class ProcedureBase : public Fsm::FsmState<IProcedureManager> {
protected:
    ProcedureBase() = default;
};

using Procedures = std::vector<std::unique_ptr<ProcedureBase>>;

/// Runs the application's procedures as one state machine, which the FSM module updates. Everything
/// but Initialize throws FrameworkException while there is no machine. Main thread only.
class IProcedureManager {
public:
    virtual ~IProcedureManager() = default;

    /// Null before StartProcedure.
    [[nodiscard]] virtual ProcedureBase* CurrentProcedure() const = 0;
    [[nodiscard]] virtual float CurrentProcedureTime() const = 0;

    /// Both run the procedures' OnInit. A second Initialize replaces the machine and its data.
    virtual void Initialize(Fsm::IFsmManager& fsmManager, Procedures procedures) = 0;
    virtual void AddProcedures(Procedures procedures) = 0;

    virtual void StartProcedure(const Platform::Type& procedureType) = 0;
    [[nodiscard]] virtual bool HasProcedure(const Platform::Type& procedureType) const = 0;

    /// Null when absent.
    [[nodiscard]] virtual ProcedureBase* GetProcedure(
        const Platform::Type& procedureType) const = 0;

    template <std::derived_from<ProcedureBase> T>
    void StartProcedure() {
        StartProcedure(Platform::TypeOf<T>());
    }

    template <std::derived_from<ProcedureBase> T>
    [[nodiscard]] bool HasProcedure() const {
        return HasProcedure(Platform::TypeOf<T>());
    }

    template <std::derived_from<ProcedureBase> T>
    [[nodiscard]] T* GetProcedure() const {
        return static_cast<T*>(GetProcedure(Platform::TypeOf<T>()));
    }
};

class ProcedureManager final : public FrameworkModule, public IProcedureManager {
public:
    using IProcedureManager::GetProcedure;
    using IProcedureManager::HasProcedure;
    using IProcedureManager::StartProcedure;

    [[nodiscard]] int Priority() const override { return -2; }
    void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) override {}
    void Shutdown() override;

    [[nodiscard]] ProcedureBase* CurrentProcedure() const override;
    [[nodiscard]] float CurrentProcedureTime() const override;
    void Initialize(Fsm::IFsmManager& fsmManager, Procedures procedures) override;
    void AddProcedures(Procedures procedures) override;
    void StartProcedure(const Platform::Type& procedureType) override;
    [[nodiscard]] bool HasProcedure(const Platform::Type& procedureType) const override;
    [[nodiscard]] ProcedureBase* GetProcedure(const Platform::Type& procedureType) const override;

    /// The machine's named data, through which the procedures hand each other values.
    void SetData(std::string_view name, Pooled<Variable> data);
    bool RemoveData(std::string_view name);

    template <std::derived_from<Variable> TData>
    [[nodiscard]] TData* GetData(std::string_view name) const {
        return Machine().GetData<TData>(name);
    }

private:
    /// Looked up each time, because anyone may destroy the machine through the FSM module.
    [[nodiscard]] ProcedureOwner& Machine() const;

    Fsm::IFsmManager* m_FsmManager = nullptr;
};

}  // namespace QL::Procedure
