/*
 * Patches the player from a real nginx that serves the sample's CDN tree, once with gzip on every
 * file and once over HTTPS. SampleNginx holds the certificate and the server, and the fixture
 * gives each test its own data directory. Both tests compare the sandbox with the published tree
 * after a launch that must succeed.
 */
#include "support/nginx.h"

#include <httplib.h>

#include "faults/fault_support.h"
#include "sample/services.h"
#include "support/certificate.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

/// The sample's CDN tree from nginx, with gzip on for every file, and over HTTPS too.
class SampleNginx {
public:
    // Declared before the server, whose initialiser reads the certificate's file names.
    const Certificate certificate;
    const Nginx server{{.configuration = QL_SAMPLE_SOURCE_PATH "/nginx.conf",
                        .root = FirstCdn,
                        .gzipEverything = true,
                        .certificateFile = certificate.File(),
                        .keyFile = certificate.KeyFile()}};
};

class NginxCdn : public ::testing::Test {
protected:
    SampleNginx nginx;
    TempDirectory directory;
    const std::string data = directory / "data";
};

TEST_F(NginxCdn, GzippingEveryFileStillPatchesToThePublishedBytes) {
    // Asks nginx directly first: if it did not compress, the launch below would prove nothing
    // about gzip.
    httplib::Client client(nginx.server.Url());
    const auto manifest = client.Get("/Android/ResManifest.dat", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->get_header_value("Content-Encoding"), "gzip");

    Sample::SampleServices services{{.cdnUrl = nginx.server.Url()}};
    const auto launch = LaunchPlayer(data, services.AccountUrl());
    EXPECT_TRUE(HandedOverWell(launch)) << launch.out << launch.err;
    EXPECT_EQ(SandboxDifferences(data, FirstCdn + "/Android"), "");
    const auto again = LaunchPlayer(data, services.AccountUrl());
    EXPECT_TRUE(HandedOverWell(again)) << again.out << again.err;
}

TEST_F(NginxCdn, OverHttpsOnlyATrustedCertificatePatches) {
    Sample::SampleServices services{{.cdnUrl = nginx.server.SecureUrl()}};
    const auto untrusted = LaunchPlayer(data, services.AccountUrl(), {}, 4);
    std::cout << "Without --trust the launch ended with " << untrusted.status << ", saying last:\n"
              << LastLine(untrusted.err) << "\n";
    EXPECT_EQ(FailureFaults(untrusted), "") << untrusted.out << untrusted.err;
    // The last error has to name the certificate, so that a failure for another reason does not
    // pass.
    EXPECT_THAT(LastLine(untrusted.err), HasSubstr("certificate")) << untrusted.err;
    EXPECT_EQ(SettingsDamage(data), "");

    // Runs on the directory that the refused launch used, so it also shows that the refusal left
    // nothing in the way.
    const auto trusted =
        LaunchPlayer(data, services.AccountUrl(), {}, 60, {"--trust", nginx.certificate.File()});
    EXPECT_TRUE(HandedOverWell(trusted)) << trusted.out << trusted.err;
    EXPECT_EQ(SandboxDifferences(data, FirstCdn + "/Android"), "");
}

}  // namespace
}  // namespace QL::Testing
