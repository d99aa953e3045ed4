#include "shell/audio_component.h"

#include "platform/runtime/type_registry.h"
#include "platform/scene/scene_object.h"

namespace QL {

QL_REGISTER_TYPE(AudioComponent);

void AudioComponent::Describe(Platform::TypeBuilder& type) {
    using Self = AudioComponent;
    type.Field("mixer", &Self::m_Mixer)
        .Field("autoReleaseInterval", &Self::m_AutoReleaseInterval)
        .Field("expireTime", &Self::m_ExpireTime)
        .Field("defaultFadeTime", &Self::m_DefaultFadeTime)
        .Field("concurrentSfx", &Self::m_ConcurrentSfx)
        .Field("concurrentVoice", &Self::m_ConcurrentVoice);
}

void AudioComponent::OnStart() {
    auto* manager = AudioManager();
    if (!manager) {
        return;
    }
    auto& pool = Platform::SceneObject::Create("AudioSourcePool");
    pool.SetParent(&Owner(), true);
    manager->OnCreate({.AutoReleaseInterval = m_AutoReleaseInterval,
                       .ExpireTime = m_ExpireTime,
                       .ConcurrentSfx = m_ConcurrentSfx,
                       .ConCurrentVoice = m_ConcurrentVoice,
                       .DefaultFadeTime = m_DefaultFadeTime,
                       .Container = &pool,
                       .Mixer = m_Mixer});
}

}  // namespace QL
