/*
 * Blends the settings of the scene's volumes into one set of values for a position. Volumes enter
 * a shared list when created and leave it when destroyed; a stack holds one component of each
 * concrete type, plus an untouched twin with the defaults. Update resets the components to those
 * defaults, then blends in the overridden parameters of each volume that has influence there, from
 * the lowest priority up. Parameters are matched by their position in the field order, which is
 * the same for two components of one type.
 */
#include "platform/render/volume.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "platform/runtime/type_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace QL::Platform {
namespace {

std::vector<Volume*>& Volumes() {
    static std::vector<Volume*> s_Volumes;
    return s_Volumes;
}

// Full weight within the radius, then a linear fall to 0 over the blend distance. With weight 0.8,
// radius 5 and blend distance 4, a point 7 from the centre is 2 outside, which gives 0.8 * (1 - 2
// / 4) = 0.4.
float InfluenceAt(const Volume& volume, Vector3 position) {
    if (volume.isGlobal) {
        return volume.weight;
    }
    const float distance =
        std::max(0.0F, glm::distance(position, volume.GetTransform().Position()) - volume.radius);
    if (distance <= 0) {
        return volume.weight;
    }
    // Also catches a blend distance of 0, so the division below never has a zero divisor.
    if (distance >= volume.blendDistance) {
        return 0;
    }
    return volume.weight * (1 - distance / volume.blendDistance);
}

}  // namespace

// Finds the parameters through the type's registered fields, so a field that is not described is
// not visited. The visiting order is that of the fields, and Update relies on it.
void VolumeComponent::ForEachParameter(const std::function<void(VolumeParameterBase&)>& visit) {
    const ObjectRef self = ObjectRef::To(*this);
    const Type& parameterType = TypeOf<VolumeParameterBase>();
    for (const Field& field : self.GetType().Fields()) {
        if (parameterType.IsAssignableFrom(*field.type)) {
            const ObjectRef member = self.FieldOf(field);
            // The address is converted to the base through the type information, since the field's
            // own type is known only at run time.
            visit(*static_cast<VolumeParameterBase*>(
                member.GetType().Upcast(member.Address(), parameterType)));
        }
    }
}

void VolumeProfile::LoadComponents(const Json& components, const JsonOptions& options) {
    // As long as an entry can still throw, nothing has been added to the profile.
    std::vector<std::unique_ptr<VolumeComponent>> loaded;
    for (const Json& entry : components) {
        const std::string typeName = entry.value("type", std::string());
        const Type* type = TypeRegistry::Find(typeName);
        if (!type || !TypeOf<VolumeComponent>().IsAssignableFrom(*type)) {
            throw JsonError("Volume component type '" + typeName + "' is unknown.");
        }
        auto component = type->CreateInstance<VolumeComponent>();
        if (!component) {
            throw JsonError("Volume component type '" + type->FullName() + "' is abstract.");
        }
        ReadJson(entry, ObjectRef::To(*component), options);
        loaded.push_back(std::move(component));
    }
    for (auto& component : loaded) {
        m_Components.push_back(std::move(component));
    }
}

void Volume::Describe(TypeBuilder& type) {
    type.Field("isGlobal", &Volume::isGlobal)
        .Field("priority", &Volume::priority)
        .Field("weight", &Volume::weight)
        .Field("radius", &Volume::radius)
        .Field("blendDistance", &Volume::blendDistance)
        .Field("sharedProfile", &Volume::sharedProfile);
}

void Volume::OnCreate() {
    // Appending keeps the list in order of creation, which Update uses to settle equal priorities;
    // the erase in OnDestroy keeps the order of the rest.
    Volumes().push_back(this);
}

void Volume::OnDestroy() {
    std::erase(Volumes(), this);
}

VolumeStack::VolumeStack() {
    const Type& base = TypeOf<VolumeComponent>();
    for (const std::string& module : TypeRegistry::Modules()) {
        for (const Type* type : TypeRegistry::TypesOf(module)) {
            if (*type == base || !base.IsAssignableFrom(*type) || m_Components.contains(type)) {
                continue;
            }
            // An abstract type gives no instance and is left out of both maps, so the two hold the
            // same keys.
            if (auto component = type->CreateInstance<VolumeComponent>()) {
                m_Components.emplace(type, std::move(component));
                m_Defaults.emplace(type, type->CreateInstance<VolumeComponent>());
            }
        }
    }
}

void VolumeStack::Update(Vector3 position) {
    // Starting from the defaults each time keeps the blends of an earlier position from piling up,
    // and clears the override marks that they set.
    for (auto& [type, component] : m_Components) {
        std::vector<VolumeParameterBase*> defaults;
        m_Defaults.at(type)->ForEachParameter(
            [&](VolumeParameterBase& parameter) { defaults.push_back(&parameter); });
        std::size_t index = 0;
        component->ForEachParameter([&](VolumeParameterBase& parameter) {
            parameter.SetValueFrom(*defaults[index]);
            parameter.overrideState = defaults[index]->overrideState;
            ++index;
        });
    }

    std::vector<Volume*> volumes;
    for (Volume* volume : Volumes()) {
        // The profile is tested here because the blending loop below dereferences it unchecked.
        if (volume->Enabled() && volume->Owner().ActiveInHierarchy() && volume->sharedProfile) {
            volumes.push_back(volume);
        }
    }
    // Of equal priorities the volume made first blends first.
    std::vector<std::pair<float, std::size_t>> order;
    order.reserve(volumes.size());
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        order.emplace_back(volumes[i]->priority, i);
    }
    std::ranges::sort(order);
    std::vector<Volume*> sorted;
    sorted.reserve(volumes.size());
    for (const auto& [priority, index] : order) {
        sorted.push_back(volumes[index]);
    }
    volumes = std::move(sorted);

    // Higher priorities come later and blend over what the lower ones left.
    for (const Volume* volume : volumes) {
        // The clamp holds a weight outside 0 to 1 within that range; a volume left with 0 is
        // skipped.
        const float influence = std::clamp(InfluenceAt(*volume, position), 0.0F, 1.0F);
        if (influence <= 0) {
            continue;
        }
        for (const auto& source : volume->sharedProfile->Components()) {
            // Looked up by the exact dynamic type, so source and target have the same parameters
            // and one index fits both.
            const auto found = m_Components.find(&DynamicTypeOf(*source));
            if (!source->active || found == m_Components.end()) {
                continue;
            }
            std::vector<VolumeParameterBase*> targets;
            found->second->ForEachParameter(
                [&](VolumeParameterBase& parameter) { targets.push_back(&parameter); });
            std::size_t index = 0;
            source->ForEachParameter([&](VolumeParameterBase& parameter) {
                if (parameter.overrideState) {
                    targets[index]->BlendToward(parameter, influence);
                    targets[index]->overrideState = true;
                }
                // Counts parameters that are not overridden too; otherwise the later ones would
                // blend into the wrong targets.
                ++index;
            });
        }
    }
}

}  // namespace QL::Platform
