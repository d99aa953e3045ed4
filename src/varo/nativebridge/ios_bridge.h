#pragma once

#include <string>

/// What the game's code may ask of an iOS host. The Android build has none, so nothing happens and
/// the answers are fixed.
namespace VARO::IOSBridge {

inline void init() {}
inline void Login() {}
inline void Logout() {}
inline void EnterGame() {}
inline void QuitGame() {}
inline void ReStart() {}
inline void GotoAppraise(const std::string& /*url*/) {}
inline void StartHome() {}

// clang-format off
[[nodiscard]] inline int GetAvailableStorageSize() { return 2048; }
[[nodiscard]] inline std::string GetUUID() { return {}; }
[[nodiscard]] inline std::string GetIDFA() { return {}; }
[[nodiscard]] inline std::string GetIDFV() { return {}; }
[[nodiscard]] inline std::string GetLanguage() { return {}; }
[[nodiscard]] inline bool HasNotchInScreen() { return false; }
// clang-format on

}  // namespace VARO::IOSBridge
