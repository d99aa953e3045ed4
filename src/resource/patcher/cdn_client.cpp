/*
 * Fetches the manifest and single resources into the download cache, as coroutines on top of a
 * download manager that reports through events. A fetch adds a download and waits on the entry for
 * its serial id in m_Pending; the handler for success or failure takes that entry out and
 * completes it, which lets the fetch go on. Events for ids that are not in the table are ignored.
 * The destructor takes back the four subscriptions that the constructor made.
 */
#include "resource/patcher/cdn_client.h"

#include <algorithm>

#include "base/framework_exception.h"
#include "base/utility/path.h"
#include "base/utility/text.h"
#include "core/framework_module.h"
#include "platform/runtime/scope_exit.h"
#include "platform/scene/application.h"
#include "platform/services/http.h"
#include "resource/manifest/manifest_file.h"

namespace QL::Resource {
namespace {

namespace fs = std::filesystem;
using Platform::Bind;
using Platform::Task;
using Utility::Text::Format;

std::string_view PlatformFolder() {
    using enum Platform::Application::RuntimePlatform;
    switch (const auto platform = Platform::Application::GetEnvironment().platform) {
        case IPhonePlayer: return "IOS";
        case Android:
        case WindowsEditor: return "Android";
        case WindowsPlayer: return "Windows64";
        case WebGLPlayer: return "WebGL";
        case OSXEditor: throw std::logic_error("Patching is not implemented for this editor.");
        default: throw std::logic_error(Format("Platform {0} is not supported", platform));
    }
}

/// So that a "#", "?" or "%" in a name stays a part of the name.
std::string EncodePath(std::string_view path) {
    std::string encoded;
    for (const char& c : path) {
        // Works byte by byte and leaves the slashes, which still have to divide the path: "ui/a#b"
        // becomes "ui/a%23b".
        encoded += c == '/' ? "/" : Platform::PercentEncode({&c, 1});
    }
    return encoded;
}

void ThrowIfFailed(std::string_view url, const std::optional<std::string>& failure) {
    if (failure) {
        throw FrameworkException(Format("Failed to download {0}: {1}", url, *failure));
    }
}

}  // namespace

CdnClient::CdnClient(Download::IDownloadManager& downloads, const ResourceStorage& storage)
    : m_DownloadManager(HandleToModule(downloads)), m_Storage(storage) {
    downloads.DownloadStart().Add(Bind<&CdnClient::OnDownloadStart>(this));
    downloads.DownloadSuccess().Add(Bind<&CdnClient::OnDownloadSucceed>(this));
    downloads.DownloadFailure().Add(Bind<&CdnClient::OnDownloadFailed>(this));
    downloads.DownloadUpdate().Add(Bind<&CdnClient::OnDownloadUpdate>(this));
}

CdnClient::~CdnClient() {
    // The manager may be gone before the client is, and then there is nothing to unsubscribe from.
    if (auto* downloads = m_DownloadManager.Get()) {
        downloads->DownloadStart().Remove(Bind<&CdnClient::OnDownloadStart>(this));
        downloads->DownloadSuccess().Remove(Bind<&CdnClient::OnDownloadSucceed>(this));
        downloads->DownloadFailure().Remove(Bind<&CdnClient::OnDownloadFailed>(this));
        downloads->DownloadUpdate().Remove(Bind<&CdnClient::OnDownloadUpdate>(this));
    }
    Expire();
}

std::string CdnClient::GetFileRemoteUrl(std::string_view cdnRoot,
                                        std::string_view fileRelativePath) {
    const std::string path = Utility::Path::GetRegularPath(fileRelativePath);
    // Only the file's path is encoded; the root goes in as given. On Android, "ui/a.res" ends up
    // at "<root>/Android/ui/a.res".
    return Format("{0}/{1}/{2}", cdnRoot, PlatformFolder(),
                  Platform::IsLocalAddress(cdnRoot) ? path : EncodePath(path));
}

Task<std::string> CdnClient::FetchManifest(std::stop_token stop) {
    const std::string url = GetFileRemoteUrl(m_CdnUri, ResManifestFileName);
    const std::string path = m_Storage.MakeDownloadCachePath(ResManifestFileName);
    // The finished file and the partial one both go, so that the download starts from nothing. A
    // manifest has no verify code here, and one pieced together from two versions would go
    // unnoticed. Removing a file that does not exist is no error.
    fs::remove(path);
    fs::remove(Download::PartialPathOf(path));
    // OnDownloadUpdate applies the size limit to this id alone.
    m_ManifestSerialId = m_DownloadManager->AddDownload(path, url);
    ThrowIfFailed(url, (co_await WaitFor(m_ManifestSerialId, stop)).failure);
    co_return path;
}

// The parameters are taken by value, because the coroutine uses them after it has been suspended,
// when a caller's own objects may no longer exist.
Task<> CdnClient::FetchResource(ResourceInfo info, std::stop_token stop) {
    const std::string url = GetFileRemoteUrl(m_CdnUri, info.FileName());
    const std::string path = m_Storage.MakeDownloadCachePath(info.FileName());
    const std::string partial = Download::PartialPathOf(path);
    const auto add = [&] {
        return m_DownloadManager->AddVerifyDownload(
            path, url, info.VerifyCode,
            {.userData = info.ResourceId, .expectedLength = info.Length});
    };

    Outcome outcome = co_await WaitFor(add(), stop);
    // What an earlier launch left was of another version: its CRC-32 was wrong at the file's whole
    // length, or the server had nothing past it. It has been deleted, and that says nothing about
    // the network, so it is no reason to fail this launch.
    if (outcome.failure && outcome.wasResumed && !fs::exists(partial)) {
        // With the partial file gone there is nothing to resume. This is the last attempt, and its
        // failure is thrown below.
        outcome = co_await WaitFor(add(), stop);
    }
    ThrowIfFailed(url, outcome.failure);
}

Task<CdnClient::Outcome> CdnClient::WaitFor(int serialId, std::stop_token /*stop*/) {
    // If the coroutine is destroyed while it waits, its entry is still in the table, and the guard
    // erases it and removes the download. After Finish has taken the entry out, erase returns 0
    // and the manager is left alone.
    const Platform::ScopeExit removeIfUnfinished([this, serialId] {
        if (m_Pending.erase(serialId) > 0 && m_DownloadManager) {
            m_DownloadManager->RemoveDownload(serialId);
        }
    });
    // The lookup creates the entry, and this happens after the download was added. The manager
    // must therefore not report its end before the call that adds it has returned.
    co_return co_await m_Pending[serialId].done.GetTask();
}

void CdnClient::OnDownloadStart(const std::any& /*sender*/, Download::DownloadStartEventArgs& e) {
    // A length above zero at the start means that bytes of an earlier attempt are being continued.
    // FetchResource needs to know this to decide on its second attempt.
    if (const auto pending = m_Pending.find(e.SerialId);
        pending != m_Pending.end() && e.CurrentLength > 0) {
        pending->second.wasResumed = true;
    }
}

void CdnClient::OnDownloadSucceed(const std::any& /*sender*/,
                                  Download::DownloadSuccessEventArgs& e) {
    Finish(e.SerialId, std::nullopt);
}

void CdnClient::OnDownloadFailed(const std::any& /*sender*/,
                                 Download::DownloadFailureEventArgs& e) {
    Finish(e.SerialId, e.ErrorMessage);
}

// No verify code says where a manifest ends, and an endless one would fill the disk.
void CdnClient::OnDownloadUpdate(const std::any& /*sender*/, Download::DownloadUpdateEventArgs& e) {
    // The limit is 32 << 20 = 33,554,432 bytes; a manifest of exactly that length still passes.
    if (e.SerialId == m_ManifestSerialId && e.CurrentLength > MaxManifestLength) {
        m_DownloadManager->RemoveDownload(e.SerialId);
        // Completes the wait with this message, which FetchManifest throws. A later event for the
        // same id finds no entry.
        Finish(e.SerialId, "The manifest is too large.");
    }
}

void CdnClient::Finish(int serialId, std::optional<std::string> failure) {
    // The entry leaves the table before the result is set, because SetResult may resume the fetch
    // at once: its guard then erases the same id, and a second attempt may add a new entry. The
    // extracted node keeps the entry alive meanwhile. A second call for an id does nothing.
    if (const auto pending = m_Pending.extract(serialId)) {
        pending.mapped().done.SetResult(
            Outcome{.failure = std::move(failure), .wasResumed = pending.mapped().wasResumed});
    }
}

}  // namespace QL::Resource
