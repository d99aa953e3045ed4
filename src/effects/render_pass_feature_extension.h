#pragma once

#include <string_view>

#include "platform/render/renderer.h"

namespace QL::RenderPassFeatureExtension {

/// The renderer's feature of that object name, the last one listed when two share it; null when
/// there is none. A renderer's features are read at its first lookup: one added later is not
/// found. A feature or renderer that has been destroyed is never returned. Main thread only.
[[nodiscard]] Platform::ScriptableRendererFeature* GetFeature(
    const Platform::ScriptableRenderer& renderer, std::string_view name);

}  // namespace QL::RenderPassFeatureExtension
