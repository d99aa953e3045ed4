#include "shell/module_component_base.h"

#include "shell/global_accessor.h"

namespace QL {

void ModuleComponentBase::OnCreate() {
    _G::RegisterModule(this);
}

}  // namespace QL
