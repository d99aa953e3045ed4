#pragma once

#include <mutex>

#include "core/framework_entry.h"
#include "core/object_pool/object_pool_manager.h"
#include "resource/res.h"
#include "resource/resource_manager.h"
#include "sample/content_builder.h"
#include "support/checks.h"
#include "support/http_server.h"

namespace QL::Testing {

/// A device with a package, a data directory and a CDN, on which the resource module is launched
/// again and again. Assets are named "Assets/<name>", and most hold a short text.
class Device : public testing::Test {
protected:
    using LoadType = Resource::LoadType;
    using Source = Sample::ResourceSource;
    using Version = Sample::ContentSource;

    static constexpr auto OnDemand = Resource::UpdateTag::OnDemand;

    Device();
    void TearDown() override { Quit(); }

    /// A resource with one asset of its own name, long enough for a quick mask.
    static Source Holding(const std::string& text, Source source);

    void Install(const Version& version) const;
    void Publish(const Version& version);

    /// As far as the launch screen, with the resource component's default parameters.
    void Launch(const std::string& language = "cn");
    void InitTables(bool isReload);
    void Quit();

    /// The patch's last state, as a word.
    std::string Patch();
    std::string AwaitPatchEnd();

    static void Frame();
    static void FramesUntil(const std::function<bool()>& isDone);

    template <class T>
    static T Finish(const Platform::Task<T>& task) {
        FramesUntil([&] { return task.IsDone(); });
        return task.Result();
    }

    /// The text of an asset or a binary, or why it failed. The asset is handed back.
    Platform::Task<std::string> BeginLoad(std::string name);
    std::string Load(const std::string& name) { return Finish(BeginLoad(name)); }

    [[nodiscard]] static ObjectPool::ObjectPoolBase& Pool(std::string_view name);

    /// The files under the data directory.
    [[nodiscard]] Trace DataFiles() const;

    /// What the CDN does instead of serving a file, when it answers true.
    void Intercept(std::function<bool(HttpCall&)> intercept);

    TempDirectory directory;
    Resource::ResourceManager* resources = nullptr;
    std::stop_source componentLife;
    /// The resource module's events.
    Trace events;

private:
    void Serve(HttpCall& call);
    void Subscribe();

    std::mutex m_Mutex;
    Sample::Files m_Published;
    std::shared_ptr<std::function<bool(HttpCall&)>> m_Intercept;

protected:
    /// Declared last, and so stopped first.
    HttpServer cdn{[this](HttpCall& call) { Serve(call); }};
};

}  // namespace QL::Testing
