#pragma once

#include <vector>

#include "platform/runtime/multicast_delegate.h"
#include "resource/download/download_events.h"

namespace QL::Download {

/// Fetches files into local paths, several at a time. A file grows in "<path>.download", which a
/// later download of the same path resumes, and gets its name only when it is whole. Every download
/// that is not removed ends in one success or one failure; nothing is tried again. Main thread
/// only.
///
/// Handlers may add and remove downloads. What one throws is logged, and changes nothing else.
class IDownloadManager {
public:
    struct CreateParameters {
        int MaxAgentCount = 0;
        float Timeout = 0;
    };

    /// Their sender holds the IDownloadManager*.
    template <class Record>
    using Handlers = Platform::MulticastDelegate<const std::any&, Record&>;

    virtual ~IDownloadManager() = default;

    /// A second call adds only the agents that are missing.
    virtual void OnCreate(const CreateParameters& createParameters) = 0;

    /// While paused no download starts or times out. Those that run go on.
    [[nodiscard]] virtual bool Paused() const = 0;
    virtual void SetPaused(bool paused) = 0;

    [[nodiscard]] virtual int TotalAgentCount() const = 0;
    [[nodiscard]] virtual int FreeAgentCount() const = 0;
    [[nodiscard]] virtual int WorkingAgentCount() const = 0;
    [[nodiscard]] virtual int WaitingTaskCount() const = 0;

    /// For downloads added from now on: how many bytes gather before they go to the partial file
    /// (up to 128 KiB; a worker writes them, a few such pieces behind at most), and the seconds of
    /// real time that may pass without any data. Hashing a partial file that a download resumes,
    /// and writing the last pieces, count as no time without data.
    [[nodiscard]] virtual int FlushSize() const = 0;
    virtual void SetFlushSize(int flushSize) = 0;
    [[nodiscard]] virtual float Timeout() const = 0;
    virtual void SetTimeout(float timeout) = 0;

    /// Bytes per second, over the last ten.
    [[nodiscard]] virtual float CurrentSpeed() const = 0;

    [[nodiscard]] virtual Handlers<DownloadStartEventArgs>& DownloadStart() = 0;
    [[nodiscard]] virtual Handlers<DownloadUpdateEventArgs>& DownloadUpdate() = 0;
    [[nodiscard]] virtual Handlers<DownloadSuccessEventArgs>& DownloadSuccess() = 0;
    [[nodiscard]] virtual Handlers<DownloadFailureEventArgs>& DownloadFailure() = 0;

    /// An info's description is the target path.
    [[nodiscard]] virtual TaskInfo GetDownloadInfo(int serialId) const = 0;
    [[nodiscard]] virtual std::vector<TaskInfo> GetDownloadInfos(const TaskTag& tag) const = 0;
    [[nodiscard]] virtual std::vector<TaskInfo> GetAllDownloadInfos() const = 0;

    /// Answers the serial id. A target that exists already counts as downloaded, unless it is not
    /// of the expected length; a partial file of that length is finished without a request.
    /// Without an expected length, a download is held to the length that the server announces,
    /// when it announces one. A coded (gzip) body, or one with no stated length, has no bound
    /// then: the caller who needs one gives the length, or removes the download from its
    /// DownloadUpdate handler. Throws on a negative expected length.
    virtual int AddDownload(std::string_view downloadPath, std::string_view downloadUri,
                            DownloadOptions options = {}) = 0;

    /// The same for a file whose CRC-32 has to be `verifyCode`. A target with another is replaced.
    virtual int AddVerifyDownload(std::string_view downloadPath, std::string_view downloadUri,
                                  std::int32_t verifyCode, DownloadOptions options = {}) = 0;

    /// The partial files stay.
    virtual bool RemoveDownload(int serialId) = 0;
    virtual int RemoveDownloads(const TaskTag& tag) = 0;
    virtual int RemoveAllDownloads() = 0;
};

}  // namespace QL::Download
