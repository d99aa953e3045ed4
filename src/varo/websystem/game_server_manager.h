#pragma once

#include "varo/subscriptions.h"

namespace VARO {

/// Gets an answer's content as it came.
using ContentCallback = std::function<void(const std::string& content)>;

/// Asks for the lists of game regions. Callbacks wait as those of LoginManager do.
class GameServerManager final : public SceneSingleton<GameServerManager> {
public:
    void FindRegion(ContentCallback callback);
    void LastRegion(ContentCallback callback);

    void Init() override;
    void Dispose() override { m_Subscriptions.Clear(); }

private:
    ContentCallback m_RegionCallback;
    ContentCallback m_LastCallback;
    Subscriptions m_Subscriptions;
};

}  // namespace VARO
