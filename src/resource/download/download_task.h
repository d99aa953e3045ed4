#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/task_base.h"

namespace QL::Download {

enum class DownloadTaskStatus : std::uint8_t { Todo, Doing, Done, Error };

struct DownloadOptions {
    TaskTag tag;
    /// Higher starts first.
    int priority = TaskBase::DefaultPriority;
    std::any userData;
    /// The whole file's length, when the caller knows it. It wins over what the server announces:
    /// the first byte past it fails the download and drops the partial file, and an answer that
    /// ends short of it fails the download.
    std::optional<std::int64_t> expectedLength;
};

class DownloadTask final : public TaskBase {
public:
    struct Order {
        std::string downloadPath;
        std::string downloadUri;
        int flushSize = 0;
        float timeout = 0;
        /// The CRC-32 of the whole file.
        std::optional<std::int32_t> verifyCode;
        std::optional<std::int64_t> expectedLength;
    };

    [[nodiscard]] static Pooled<DownloadTask> Create(Order order, DownloadOptions options);

    [[nodiscard]] const std::string& DownloadPath() const { return m_Order.downloadPath; }
    [[nodiscard]] const std::string& DownloadUri() const { return m_Order.downloadUri; }
    [[nodiscard]] int FlushSize() const { return m_Order.flushSize; }
    [[nodiscard]] float Timeout() const { return m_Order.timeout; }
    [[nodiscard]] std::optional<std::int32_t> VerifyCode() const { return m_Order.verifyCode; }
    [[nodiscard]] std::optional<std::int64_t> ExpectedLength() const {
        return m_Order.expectedLength;
    }
    [[nodiscard]] std::string Description() const override { return DownloadPath(); }

    [[nodiscard]] DownloadTaskStatus Status() const { return m_Status; }
    void SetStatus(DownloadTaskStatus status) { m_Status = status; }

    void Clear() override;

private:
    Order m_Order;
    DownloadTaskStatus m_Status = DownloadTaskStatus::Todo;
};

/// Where a download grows until it is whole.
[[nodiscard]] std::string PartialPathOf(std::string_view downloadPath);

}  // namespace QL::Download
