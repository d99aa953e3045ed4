#pragma once

#include "launch/event_subscriptions.h"
#include "platform/ui/widgets.h"

namespace QL::LaunchView {

/// A line of text that follows the patch: the size of the update, then the download's progress.
class PatchView final : public Platform::Component {
public:
    static void Describe(Platform::TypeBuilder& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void OnPatchEvent(const std::any& sender, Event::GameEventArgs& e);

    Platform::Handle<Platform::UI::Text> m_PatchInfo;
    /// Scenes may carry it; nothing reads it.
    Platform::Handle<Platform::UI::Slider> m_Progress;
    Launch::EventSubscriptions m_Subscriptions;
};

}  // namespace QL::LaunchView
