#include "launch/patch_view.h"

#include "base/utility/text.h"
#include "launch/launch_context.h"
#include "platform/runtime/type_registry.h"
#include "resource/resource_events.h"

namespace QL::LaunchView {
namespace {

using Resource::Evt_DownloadFilesProgress;
using Resource::Evt_PatchStateChanged;

}  // namespace

QL_REGISTER_TYPE(PatchView);

void PatchView::Describe(Platform::TypeBuilder& type) {
    type.Field("patchInfo", &PatchView::m_PatchInfo).Field("progress", &PatchView::m_Progress);
}

void PatchView::OnStart() {
    const auto handler = Platform::Bind<&PatchView::OnPatchEvent>(this);
    m_Subscriptions.Add(Evt_PatchStateChanged::s_EventId, handler);
    m_Subscriptions.Add(Evt_DownloadFilesProgress::s_EventId, handler);
}

void PatchView::OnDestroy() {
    m_Subscriptions.Clear();
}

// The resource manager is looked up each time: its component may start after this one.
void PatchView::OnPatchEvent(const std::any& /*sender*/, Event::GameEventArgs& e) {
    if (!m_PatchInfo) {
        return;
    }
    if (const auto* progress = dynamic_cast<const Evt_DownloadFilesProgress*>(&e)) {
        m_PatchInfo->SetValue(Utility::Text::Format(
            "{0}... {1:N1}/{2:N1}, {3}: {4:N1}MB", Launch::Translate("HotUpdating"),
            static_cast<double>(progress->CurrentDownloadSizeKb) / 1000,
            static_cast<double>(progress->TotalDownloadSizeKb) / 1000, Launch::Translate("Speed"),
            progress->DownloadSpeed / 1000));
        return;
    }
    if (const auto* changed = dynamic_cast<const Evt_PatchStateChanged*>(&e)) {
        if (std::optional<std::string> size = Launch::PatchSizeText(*changed)) {
            m_PatchInfo->SetValue(std::move(*size));
        }
    }
}

}  // namespace QL::LaunchView
