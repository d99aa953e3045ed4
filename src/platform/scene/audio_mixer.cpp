/*
 * Keeps a tree of volume groups and lets named parameters set their volumes. The constructor makes
 * the master group, OnCreate adds the groups and parameters from the described fields, and code
 * can add more through the same two methods. SetFloat only stores decibels in a group; Gain works
 * out the factor when it is asked, from the group up to its root. Groups are never removed while
 * the mixer lives, as parents and parameters hold plain pointers to them.
 */
#include "platform/scene/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "platform/runtime/type_registry.h"

namespace QL::Platform {

QL_REGISTER_TYPE(AudioMixer);

namespace {

/// What the mixer takes for silence.
constexpr float SilentDecibels = -80;

}  // namespace

std::string AudioMixerGroup::Path() const {
    return m_Parent ? m_Parent->Path() + "/" + Name() : Name();
}

// Decibels add up along the tree, so factors multiply: -20 in a group gives 0.1, and below a
// master at -20 as well 0.01. At -80 or less the factor is exactly 0, which silences the groups
// below too.
float AudioMixerGroup::Gain() const {
    const float own = m_Volume <= SilentDecibels ? 0.0F : std::pow(10.0F, m_Volume / 20);
    return m_Parent ? own * m_Parent->Gain() : own;
}

void AudioMixer::GroupField::Describe(TypeBuilder& type) {
    type.Field("name", &GroupField::name).Field("parent", &GroupField::parent);
}

void AudioMixer::ParameterField::Describe(TypeBuilder& type) {
    type.Field("name", &ParameterField::name).Field("group", &ParameterField::group);
}

void AudioMixer::Describe(TypeBuilder& type) {
    type.Field("groups", &AudioMixer::m_GroupFields)
        .Field("exposedParameters", &AudioMixer::m_ParameterFields);
}

AudioMixer::AudioMixer() {
    m_Groups.push_back(std::make_unique<AudioMixerGroup>("Master", nullptr));
}

AudioMixer::~AudioMixer() = default;

// A group or parameter that names what is not there is left out, with a warning.
void AudioMixer::OnCreate() {
    // Fields are taken in order, and FindGroup sees only what has been added, so a parent must
    // stand before its children.
    for (const GroupField& field : m_GroupFields) {
        AudioMixerGroup* parent = field.parent.empty() ? &Master() : FindGroup(field.parent);
        if (!parent) {
            Console::Warning(
                Format("Mixer group '{0}' has no parent '{1}'.", field.name, field.parent));
            continue;
        }
        AddGroup(field.name, parent);
    }
    for (const ParameterField& field : m_ParameterFields) {
        if (auto* group = FindGroup(field.group)) {
            ExposeParameter(field.name, *group);
        } else {
            Console::Warning(
                Format("Mixer parameter '{0}' has no group '{1}'.", field.name, field.group));
        }
    }
}

AudioMixerGroup& AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
    // The vector holds pointers, so a group keeps its address when the vector grows.
    return *m_Groups.emplace_back(
        std::make_unique<AudioMixerGroup>(std::move(name), parent ? parent : &Master()));
}

void AudioMixer::ExposeParameter(std::string name, AudioMixerGroup& group) {
    // Before the next line moves the name away, as the comparison reads it.
    std::erase_if(m_Parameters, [&](const auto& parameter) { return parameter.first == name; });
    m_Parameters.emplace_back(std::move(name), &group);
}

// Of several groups with one name the first added wins; a path can tell them apart.
AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    const auto found = FindMatchingGroups(name);
    return found.empty() ? nullptr : found.front();
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<AudioMixerGroup*> matching;
    for (const auto& group : m_Groups) {
        if (group->Name() == subPath || group->Path() == subPath) {
            matching.push_back(group.get());
        }
    }
    return matching;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    const auto found =
        std::ranges::find(m_Parameters, name, &decltype(m_Parameters)::value_type::first);
    if (found == m_Parameters.end()) {
        return false;
    }
    found->second->SetVolume(decibels);
    return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view name) const {
    const auto found =
        std::ranges::find(m_Parameters, name, &decltype(m_Parameters)::value_type::first);
    return found != m_Parameters.end() ? std::optional(found->second->Volume()) : std::nullopt;
}

}  // namespace QL::Platform
