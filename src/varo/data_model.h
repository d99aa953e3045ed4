#pragma once

#include <string>

#include "platform/runtime/type_builder.h"

/// Records that the layer only carries, for the game's code.
namespace VARO::DataModel {

/// Lets a development build go to the game server without a login.
struct DirectConnectConfig {
    bool enabled = false;
    std::string openid;
    std::string uid;
    int region = 1;
    int channel = 900104;

    static void Describe(QL::Platform::TypeBuilder& type) {
        using Self = DirectConnectConfig;
        type.Field("enabled", &Self::enabled).Field("openid", &Self::openid);
        type.Field("uid", &Self::uid).Field("region", &Self::region);
        type.Field("channel", &Self::channel);
    }
};

struct LoadingData {
    std::string stepName;
    float loaded = 0;
    float total = 0;

    [[nodiscard]] static LoadingData Create(std::string stepName, float loaded = 0,
                                            float total = 0) {
        return {std::move(stepName), loaded, total};
    }
};

}  // namespace VARO::DataModel
