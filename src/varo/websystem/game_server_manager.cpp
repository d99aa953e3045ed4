#include "varo/websystem/game_server_manager.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/type_registry.h"

namespace VARO {

QL_REGISTER_TYPE(GameServerManager);

void GameServerManager::FindRegion(ContentCallback callback) {
    m_RegionCallback = std::move(callback);
    WebManager::Instance().Send(WebMsgType::REGION_FIND, Json::object());
}

void GameServerManager::LastRegion(ContentCallback callback) {
    m_LastCallback = std::move(callback);
    WebManager::Instance().Send(WebMsgType::REGION_GET, Json::object());
}

void GameServerManager::Init() {
    m_Subscriptions.Add(WebMsgType::REGION_FIND, [this](const std::string& content) {
        CallPending(m_RegionCallback, content);
    });
    m_Subscriptions.Add(WebMsgType::REGION_GET, [this](const std::string& content) {
        CallPending(m_LastCallback, content);
    });
}

}  // namespace VARO
