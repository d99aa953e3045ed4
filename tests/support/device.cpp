/*
 * Plays a device and its CDN for the resource module: Install writes the package, Publish fills
 * the CDN, and Launch shuts the framework down and sets it up again over the same directories.
 * Events become words in one trace; InitTables and Patch clear it, start their work and step
 * frames until the word they need arrives. Serve answers requests on the server's threads, so what
 * it shares with Publish and Intercept is guarded by the mutex. The trace has no such guard.
 */
#include "support/device.h"

#include "base/utility/compression.h"
#include "base/utility/default_compression_helper.h"
#include "desktop/http_client.h"
#include "desktop/zip_archive_service.h"
#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/text_asset.h"
#include "platform/services/service.h"
#include "resource/download/download_manager.h"
#include "resource/file_system/file_system_manager.h"

namespace QL::Testing {
namespace {

using namespace Resource;
using Platform::Format;

// Indexed by the number of the patch state, so the order must follow that enumeration.
// AwaitPatchEnd takes the words from index 2 on as final.
constexpr std::array StateNames = {"Listed", "Update", "Completed", "Skipped", "Failed"};

// Removes the spaces that Holding appends. For bytes that are all spaces the search gives npos,
// which wraps to 0 when 1 is added, and the text is empty.
std::string Trimmed(ByteView bytes) {
    const std::string_view text = AsText(bytes);
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

// Replaces each escape in place: "a%20b" becomes "a b". The search goes on behind the decoded
// character, so a decoded percent sign is not taken for a new escape: "%2541" ends as "%41".
std::string PercentDecoded(std::string text) {
    for (auto at = text.find('%'); at != text.npos; at = text.find('%', at + 1)) {
        text.replace(at, 3, AsText(Hex(text.substr(at + 1, 2))));
    }
    return text;
}

// The handler keeps a reference to the trace, which must therefore outlive the subscription.
// TearDown calls Quit while the fixture's members still exist.
template <class Record, class Describe>
void Note(Trace& events, Describe describe) {
    FrameworkEntry::GetModule<Event::IEventManager>().Subscribe(
        Record::s_EventId, [&events, describe](const std::any&, Event::GameEventArgs& e) {
            events.push_back(describe(static_cast<Record&>(e)));
        });
}

}  // namespace

Device::Device() {
    Platform::InstallService<Platform::IHttpClient>(Desktop::MakeHttpClient());
    Platform::InstallService<Platform::IArchiveService>(Desktop::MakeZipArchiveService());
    Utility::Compression::SetCompressionHelper(std::make_shared<DefaultCompressionHelper>());
    Platform::Application::GetEnvironment() = {
        .platform = Platform::Application::RuntimePlatform::Android,
        .streamingAssetsPath = directory / "package",
        .persistentDataPath = directory / "data"};
}

Device::Source Device::Holding(const std::string& text, Source source) {
    const std::string name = "Assets/" + source.name +
                             (source.variant.empty()   ? ""
                              : source.variant == "cn" ? "@CN"
                                                       : "@TW");
    // The padding makes the asset longer than its text; Trimmed takes it off again when the asset
    // is loaded.
    source.assets[name] = ToBytes(text + std::string(300, ' '));
    if (!IsBinary(source.loadType)) {
        source.assets[name + ".noise"] = Noise(300);
    }
    return source;
}

void Device::Install(const Version& version) const {
    // Without this, files of an earlier package that the new version lacks would stay behind.
    std::filesystem::remove_all(directory / "package");
    Sample::WriteFiles(Sample::Content(version).PackageFiles(), directory / "package");
}

void Device::Publish(const Version& version) {
    const std::scoped_lock lock(m_Mutex);
    m_Published.clear();
    for (auto& [name, contents] : Sample::Content(version).CdnFiles()) {
        // The key is the decoded path of a request, which is how Serve looks the file up.
        m_Published["/Android/" + name] = std::move(contents);
    }
}

void Device::Intercept(std::function<bool(HttpCall&)> intercept) {
    const std::scoped_lock lock(m_Mutex);
    // Held by a shared pointer so that Serve can take its own reference under the lock. A call
    // that is still running then survives a replacement. An empty function clears the intercept.
    m_Intercept = intercept ? std::make_shared<decltype(intercept)>(std::move(intercept)) : nullptr;
}

void Device::Serve(HttpCall& call) {
    std::unique_lock lock(m_Mutex);
    const auto intercept = m_Intercept;
    const auto found = m_Published.find(PercentDecoded(call.target));
    // Copies the contents, because Publish may clear the map once the lock is released.
    const auto file = found != m_Published.end() ? std::optional(found->second) : std::nullopt;
    // The intercept may stall for long, or call Publish or Intercept itself, which would deadlock
    // if the mutex were still held.
    lock.unlock();
    if (!intercept || !(*intercept)(call)) {
        file ? call.ReplyWithFile(AsText(*file)) : call.Reply(404, "Not found");
    }
}

void Device::Launch(const std::string& language) {
    Quit();
    auto& fileSystems = FrameworkEntry::GetModule<FileSystem::IFileSystemManager>();
    auto& helper =
        Platform::SceneObject::Create().AddComponent<FileSystem::DefaultFileSystemHelper>();
    helper.Owner().KeepAcrossScenes();
    fileSystems.SetFileSystemHelper(&helper);
    FrameworkEntry::GetModule<Download::IDownloadManager>().OnCreate({4, 30});
    // Has to come before InitTables, which waits for an event to reach the trace.
    Subscribe();

    resources = &dynamic_cast<ResourceManager&>(FrameworkEntry::GetModule<IResourceManager>());
    resources->OnCreate({.ConcurrentLoadCount = 1,
                         .AssetCapacity = 1,
                         .ResourceCapacity = 1,
                         .AssetExpireTime = 3,
                         .ResourceExpireTime = 10,
                         .AssetAutoReleaseInterval = 3,
                         .ResourceAutoReleaseInterval = 10,
                         .CancellationToken = componentLife.get_token()});
    Res::Init(resources);
    resources->SetVariantRules({{{"cn", "tw"}, language}});
    InitTables(false);
}

void Device::Subscribe() {
    Note<Evt_VersionListInitialized>(
        events, [](auto& e) { return e.IsSandboxValid ? "Sandbox" : "Package"; });
    Note<Evt_PatchStateChanged>(
        events, [](auto& e) { return StateNames.at(static_cast<int>(e.CurrentState)); });
    Note<Evt_PatchApplyProgress>(events,
                                 [](auto& e) { return Format("apply {0}/{1}", e.Count, e.Total); });
    Note<Evt_DownloadFilesProgress>(events, [](auto& e) {
        return Format("got {0}/{1} {2}/{3}", e.CurrentDownloadCount, e.TotalDownloadCount,
                      e.CurrentDownloadSizeKb, e.TotalDownloadSizeKb);
    });
}

// Clearing the trace first makes the wait end on an event of this initialisation and not on an
// older one. The sandbox check and the loader come only after that event.
void Device::InitTables(bool isReload) {
    events.clear();
    resources->InitVersionList(isReload);
    FramesUntil([&] { return !events.empty(); });
    resources->CheckAndCleanupSandbox();
    resources->InitResourceLoader();
}

void Device::Quit() {
    FrameworkEntry::Shutdown();
    resources = nullptr;
}

std::string Device::Patch() {
    events.clear();
    resources->StartPatch(cdn.Url());
    return AwaitPatchEnd();
}

std::string Device::AwaitPatchEnd() {
    // Only the newest entry is compared. Progress entries such as "apply 1/2" match no state name,
    // so the wait goes on past them.
    FramesUntil([&] {
        return !events.empty() &&
               std::find(&StateNames[2], StateNames.end(), events.back()) != StateNames.end();
    });
    return events.back();
}

void Device::Frame() {
    Platform::FrameLoop::Step(0);
    FrameworkEntry::Update(0, 0);
}

// RunUntil steps only the frame loop, so the framework's modules are updated here, before each
// test of the condition. Its time limit applies here too.
void Device::FramesUntil(const std::function<bool()>& isDone) {
    RunUntil([&] {
        FrameworkEntry::Update(0, 0);
        return isDone();
    });
}

// The name is taken by value because the coroutine can suspend and outlive the caller's argument.
// The try block around the whole body turns a framework exception into the task's text.
Platform::Task<std::string> Device::BeginLoad(std::string name) try {
    name = "Assets/" + name;
    if (const auto info = resources->GetResourceInfo(name); info && info->IsLoadFromBinary()) {
        co_return Trimmed(co_await Res::LoadBinary(name));
    }
    const AssetHandle asset = co_await Res::LoadAsset(name);
    std::string text = Trimmed(dynamic_cast<Platform::TextAsset&>(*asset).GetBytes());
    // The text has been copied by now, so the asset can be handed back before the task ends.
    Res::UnloadAsset(asset);
    co_return text;
} catch (const FrameworkException& error) {
    const std::string message = error.what();
    // Keeps the reason alone: the 8 is the length of "failed. ", so "Load failed. No file" gives
    // "No file".
    co_return message.substr(message.find("failed. ") + 8);
}

ObjectPool::ObjectPoolBase& Device::Pool(std::string_view name) {
    return *FrameworkEntry::GetModule<ObjectPool::IObjectPoolManager>().GetObjectPool(
        [&](const auto& pool) { return pool.Name() == name; });
}

Trace Device::DataFiles() const {
    Trace files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory / "data")) {
        if (!entry.is_directory()) {
            files.push_back(entry.path().lexically_relative(directory / "data"));
        }
    }
    // Directory iteration has no set order, and tests need a stable one to compare with.
    std::ranges::sort(files);
    return files;
}

}  // namespace QL::Testing
