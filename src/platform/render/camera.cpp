/*
 * Describes the camera's public fields to the type builder by name, creates its volume stack on
 * demand, and registers the Camera and Volume types.
 */
#include "platform/render/camera.h"

#include "platform/runtime/type_registry.h"

namespace QL::Platform {

void Camera::Describe(TypeBuilder& type) {
    type.Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("tag", &Camera::tag)
        .Field("pixelWidth", &Camera::pixelWidth)
        .Field("pixelHeight", &Camera::pixelHeight)
        .Field("colorFormat", &Camera::colorFormat)
        .Field("renderPostProcessing", &Camera::renderPostProcessing)
        .Field("stereoEnabled", &Camera::stereoEnabled);
}

// The stack is made once and not replaced afterwards, so the reference stays good for as long as
// the camera lives.
VolumeStack& Camera::GetVolumeStack() {
    if (!m_VolumeStack) {
        m_VolumeStack = std::make_unique<VolumeStack>();
    }
    return *m_VolumeStack;
}

}  // namespace QL::Platform

QL_REGISTER_TYPE(QL::Platform::Camera);
QL_REGISTER_TYPE(QL::Platform::Volume);
