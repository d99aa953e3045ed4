#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"

namespace QL::Platform {

class TypeBuilder;

/// A bus of the mixer, with a volume in decibels; below a master group, or below another group.
class AudioMixerGroup final : public Object {
public:
    AudioMixerGroup(std::string name, AudioMixerGroup* parent)
        : Object(std::move(name)), m_Parent(parent) {}

    [[nodiscard]] AudioMixerGroup* Parent() const { return m_Parent; }

    /// "Master/Music/BGM"
    [[nodiscard]] std::string Path() const;

    /// Decibels; 0 leaves the sound as it is, and -80 or less silences it.
    [[nodiscard]] float Volume() const { return m_Volume; }
    void SetVolume(float decibels) { m_Volume = decibels; }

    /// The factor of the samples that pass through this group and those above it.
    [[nodiscard]] float Gain() const;

private:
    AudioMixerGroup* m_Parent;
    float m_Volume = 0;
};

/// Routes the sources' sound through a tree of groups, whose volumes are reached by the names of
/// the parameters that expose them. A scene sets it up with its fields:
///
///     "groups": [{ "name": "BGM", "parent": "" }], "exposedParameters": [{ "name": "MusicVol",
///     "group": "BGM" }]
///
/// where an empty parent is the master group. Main thread only.
class AudioMixer final : public Component {
public:
    struct GroupField {
        std::string name;
        std::string parent;
        static void Describe(TypeBuilder& type);
    };

    struct ParameterField {
        std::string name;
        std::string group;
        static void Describe(TypeBuilder& type);
    };

    static void Describe(TypeBuilder& type);

    AudioMixer();
    ~AudioMixer() override;

    [[nodiscard]] AudioMixerGroup& Master() const { return *m_Groups.front(); }

    /// Its parent is the master group for null.
    AudioMixerGroup& AddGroup(std::string name, AudioMixerGroup* parent = nullptr);

    /// A later exposure of the same name replaces the earlier one.
    void ExposeParameter(std::string name, AudioMixerGroup& group);

    /// The groups whose name or whose path is `subPath`, in the order they were added.
    [[nodiscard]] std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath) const;

    /// Both answer false, or nothing, for a name that is not exposed.
    bool SetFloat(std::string_view name, float decibels);
    [[nodiscard]] std::optional<float> GetFloat(std::string_view name) const;

private:
    void OnCreate() override;

    [[nodiscard]] AudioMixerGroup* FindGroup(std::string_view name) const;

    std::vector<GroupField> m_GroupFields;
    std::vector<ParameterField> m_ParameterFields;
    std::vector<std::unique_ptr<AudioMixerGroup>> m_Groups;
    std::vector<std::pair<std::string, AudioMixerGroup*>> m_Parameters;
};

}  // namespace QL::Platform
