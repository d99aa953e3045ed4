/*
 * Finds a renderer's feature by name, using a cache filled by reflection at the first lookup.
 * Later lookups for the same live renderer cost only two map searches.
 */
#include "effects/render_pass_feature_extension.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/extensions/reflection.h"

namespace QL::RenderPassFeatureExtension {
namespace {

using Platform::Handle;
using Platform::ScriptableRenderer;
using Platform::ScriptableRendererFeature;

struct RendererEntry {
    /// Tells a renderer from a later one at the same address.
    Handle<const ScriptableRenderer> renderer;
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, Handle<ScriptableRendererFeature>, std::less<>> features;
};

// Keyed by address and never pruned; an entry is replaced only when its renderer is gone and the
// address turns up again.
std::unordered_map<const ScriptableRenderer*, RendererEntry> s_RenderPassFeatureCollection;

}  // namespace

ScriptableRendererFeature* GetFeature(const ScriptableRenderer& renderer, std::string_view name) {
    auto found = s_RenderPassFeatureCollection.find(&renderer);
    if (found == s_RenderPassFeatureCollection.end() || !found->second.renderer) {
        RendererEntry entry{.renderer = Handle<const ScriptableRenderer>(&renderer),
                            .features = {}};
        const auto features =
            Reflection::GetPrivateProperty<std::vector<ScriptableRendererFeature*>>(
                renderer, "rendererFeatures");
        for (ScriptableRendererFeature* feature : features) {
            if (feature) {
                // Assigning, rather than emplacing, is what makes the later of two equal names
                // win.
                entry.features.insert_or_assign(feature->Name(), Handle(feature));
            }
        }
        found = s_RenderPassFeatureCollection.insert_or_assign(&renderer, std::move(entry)).first;
    }
    const auto feature = found->second.features.find(name);
    // Yields null if the feature was destroyed after it was cached.
    return feature == found->second.features.end() ? nullptr : feature->second.Get();
}

}  // namespace QL::RenderPassFeatureExtension
