#pragma once

#include <map>
#include <stop_token>

#include "platform/async/completion_source.h"
#include "resource/download/download_manager.h"
#include "resource/storage/resource_storage.h"

namespace QL::Resource {

/// Fetches files of the CDN into the download cache. A failure is a FrameworkException with the
/// address and the reason; a stop removes the download. Main thread only.
class CdnClient final : public Platform::Tracked {
public:
    CdnClient(Download::IDownloadManager& downloads, const ResourceStorage& storage);
    ~CdnClient() override;

    /// "<root>/<platform's folder>/<path>". Throws std::logic_error on a platform without a folder.
    [[nodiscard]] static std::string GetFileRemoteUrl(std::string_view cdnRoot,
                                                      std::string_view fileRelativePath);

    /// Empty until it is set.
    [[nodiscard]] const std::string& CdnUri() const { return m_CdnUri; }
    void SetCdnUri(std::string cdnUri) { m_CdnUri = std::move(cdnUri); }

    /// Bytes per second.
    [[nodiscard]] float CurrentSpeed() const { return m_DownloadManager->CurrentSpeed(); }

    /// Always afresh: one that an earlier attempt left may be of a version that the CDN has since
    /// replaced, or broken. Gives the file's path.
    Platform::Task<std::string> FetchManifest(std::stop_token stop);

    /// Verified, and held to the length that the manifest gives it. What the cache has of it
    /// already is used.
    Platform::Task<> FetchResource(ResourceInfo info, std::stop_token stop);

private:
    struct Outcome {
        /// The reason of a failure.
        std::optional<std::string> failure;
        /// Whether it went on from what an earlier attempt had left.
        bool wasResumed = false;
    };

    struct Pending {
        Platform::CompletionSource<Outcome> done;
        bool wasResumed = false;
    };

    Platform::Task<Outcome> WaitFor(int serialId, std::stop_token stop);

    void OnDownloadStart(const std::any& sender, Download::DownloadStartEventArgs& e);
    void OnDownloadSucceed(const std::any& sender, Download::DownloadSuccessEventArgs& e);
    void OnDownloadFailed(const std::any& sender, Download::DownloadFailureEventArgs& e);
    void OnDownloadUpdate(const std::any& sender, Download::DownloadUpdateEventArgs& e);
    void Finish(int serialId, std::optional<std::string> failure);

    Platform::Handle<Download::IDownloadManager> m_DownloadManager;
    const ResourceStorage& m_Storage;
    std::string m_CdnUri;
    int m_ManifestSerialId = 0;
    std::map<int, Pending> m_Pending;
};

}  // namespace QL::Resource
