/*
 * Declares a depth-of-field blur as a renderer feature plus the pass that does the drawing. The
 * feature owns the pass and holds the serialised inputs, namely the settings and a handle to the
 * shader. The pass keeps its own copy of the settings, so a later edit to the feature's copy does
 * not reach a pass that already exists.
 */
#pragma once

#include <memory>

#include "effects/post_process_volumes.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace QL {

struct DOFBlurSettings {
    static void Describe(Platform::TypeBuilder& type);

    /// Stored, read by nobody.
    bool IsEnabled = true;
    Platform::RenderPassEvent RenderPassEvent =
        Platform::RenderPassEvent::AfterRenderingPostProcessing;
};

/// Blurs the camera image by depth, `Iteration` times, from the stack's DOFBlur.
class DOFBlurPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* RenderTag = "Render DOF Blur";
    // The ids are looked up once, during static initialisation, and shared by every instance.
    static inline const int MainTexId = Platform::PropertyToId("_MainTex");
    static inline const int TempTargetId = Platform::PropertyToId("_TempTargetTestBlur");
    static inline const int FocusPowerId = Platform::PropertyToId("_FocusPower");
    static inline const int FarBlurScaleId = Platform::PropertyToId("_FarBlurScale");
    static inline const int NearBlurScaleId = Platform::PropertyToId("_NearBlurScale");
    static constexpr const char* TestKeyword = "_TESTDOF";

    /// Logs an error and draws nothing without a shader.
    DOFBlurPass(const DOFBlurSettings& settings, const Platform::Shader* shader);

    // Only stores the identifier; until the first call `currentTarget` is a default-constructed
    // one.
    void Setup(Platform::RenderTargetIdentifier target) { currentTarget = target; }
    void Execute(Platform::ScriptableRenderContext& context,
                 const Platform::RenderingData& renderingData) override;

    DOFBlurSettings m_settings;
    const DOFBlur* dof = nullptr;
    // A plain pointer that keeps nothing alive, unlike the material below, which the pass owns and
    // destroys.
    const Platform::Shader* dofShader = nullptr;
    std::unique_ptr<Platform::Material> dofBlurMat;
    Platform::RenderTargetIdentifier currentTarget;
};

class DOFBlurRenderFeature : public Platform::ScriptableRendererFeature {
public:
    static void Describe(Platform::TypeBuilder& type);

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer,
                         Platform::RenderingData& renderingData) override;

    std::unique_ptr<DOFBlurPass> m_renderPass;
    DOFBlurSettings Settings;
    Platform::Handle<Platform::Shader> dofShader;
};

}  // namespace QL
