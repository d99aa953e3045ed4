#pragma once

#include <map>
#include <string>

#include "base/serialization/framework_serializer.h"

namespace QL::Setting {

/// Every value as its text, sorted by the bytes of its name.
using DefaultSetting = std::map<std::string, std::string, std::less<>>;

/// Reads and writes the settings file (docs/formats.md). Reading throws for a file that is cut
/// short, repeats a name or announces more than it holds.
class DefaultSettingSerializer final : public FrameworkSerializer<DefaultSetting> {
public:
    DefaultSettingSerializer();

    [[nodiscard]] Header GetHeader() const override { return {'G', 'F', 'S'}; }
};

}  // namespace QL::Setting
