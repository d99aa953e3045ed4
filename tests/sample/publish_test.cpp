#include <set>

#include "base/utility/compression.h"
#include "base/utility/default_compression_helper.h"
#include "resource/catalog/resource_table.h"
#include "resource/manifest/manifest_file.h"
#include "sample/packer_run.h"
#include "sample/sample_launch.h"

namespace QL::Testing {
namespace {

namespace fs = std::filesystem;

/// The files of the CDN's manifest, as a device asks for them.
std::set<std::string> PublishedFiles(const std::string& cdn) {
    const auto bytes = Platform::ReadFile(cdn + "/Android/ResManifest.dat");
    const auto manifest = Resource::ReadManifest(bytes.value(), "update");
    std::set<std::string> files = {"/Android/ResManifest.dat"};
    for (std::size_t i = 0; i < manifest.GetResources().size(); ++i) {
        files.insert("/Android/" + Resource::DescribeResource(manifest, i).FileName());
    }
    return files;
}

TEST_F(SampleLaunch, ADeviceOfTheFirstReleasePatchesToEachOfTwoUpdatesPublishedInARow) {
    Utility::Compression::SetCompressionHelper(std::make_shared<DefaultCompressionHelper>());
    CopySampleSources(directory / "sources");
    const SampleSources sample{.sources = directory / "sources", .keys = directory / "keys"};
    const std::string output = directory / "output";
    const std::string cdn = directory / "cdn";
    // The first release, as the devices in the field installed it.
    ASSERT_EQ(sample.Package(output + "/package").status, 0);
    const std::string installed = directory / "installed";
    fs::copy(output + "/package", installed, fs::copy_options::recursive);
    fs::create_directories(cdn);
    Sample::SampleServices serving{{.cdnRoot = cdn}};
    const Launch launch{.package = installed, .services = &serving};

    std::set<std::string> first;
    std::set<std::string> before;
    for (const char* news : {"", "新闻：第二次更新。"}) {
        if (*news != '\0') {
            // Another build machine: nothing but the key store and the CDN folder is left.
            fs::remove_all(output);
            directory.Write("sources/update/Text/News.txt", AsBytes(news));
            ASSERT_EQ(sample.Package(output + "/package").status, 0);
        }
        const PackerRun published = sample.Publish(cdn);
        ASSERT_EQ(published.status, 0) << published.err;
        const std::set<std::string> files = PublishedFiles(cdn);
        const auto manifest = directory.Read("cdn/Android/ResManifest.dat");

        const auto run = Run(launch);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("The game's code, build " QL_SAMPLE_UPDATE_BUILD
                                       ", has taken over the launch."));
        EXPECT_THAT(run.out, HasSubstr("The launch is done."));
        // The device holds the published manifest, and fetched files that it names: on the first
        // update what it lacks in its language, and on the second only the changed news.
        EXPECT_EQ(directory.Read("data/Sandbox/ResManifest.dat"), manifest);
        Trace fetched = serving.TakeCdnRequests();
        for (const std::string& file : fetched) {
            EXPECT_TRUE(files.contains(file)) << file;
        }
        if (before.empty()) {
            first = files;
            for (std::string& file : fetched) {
                file.erase(std::min(file.find('_'), file.size()));
            }
            std::ranges::sort(fetched);
            EXPECT_EQ(fetched, FirstDownloads);
        } else {
            // The manifest, which keeps its name, and the one resource that is new.
            Trace changed = {"/Android/ResManifest.dat"};
            std::ranges::set_difference(files, before, std::back_inserter(changed));
            ASSERT_EQ(changed.size(), 2U);
            EXPECT_THAT(changed.at(1), HasSubstr("/Android/text/news_"));
            std::ranges::sort(fetched);
            EXPECT_EQ(fetched, changed);
        }
        before = files;
    }
    // The folder kept the first update's files for the devices that are still fetching them.
    for (const std::string& file : first) {
        EXPECT_TRUE(fs::exists(cdn + file)) << file;
    }
    const auto version =
        Resource::ReadManifest(directory.Read("cdn/Android/ResManifest.dat").value(), "update");
    EXPECT_EQ(version.ResourceVersion(), 3);
}

}  // namespace
}  // namespace QL::Testing
