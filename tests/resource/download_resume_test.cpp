#include <filesystem>
#include <memory>

#include "core/framework_entry.h"
#include "platform/async/main_thread.h"
#include "platform/runtime/file_stream.h"
#include "platform/services/http.h"
#include "platform/services/service.h"
#include "resource/download/download_manager.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Download {
namespace {

using namespace Testing;
using namespace Platform;

/// Answers with the rest of a file of `whole` bytes that ends in "xyz", from where the request's
/// range starts, in a later frame.
class RestOfFile final : public IHttpClient {
public:
    explicit RestOfFile(std::int64_t whole) : m_Whole(whole) {}

    std::unique_ptr<IHttpTransfer> Send(HttpRequest request, IHttpReceiver& receiver) override {
        std::string range;
        for (const auto& [name, value] : request.headers) {
            range = name == "Range" ? value : range;
        }
        ranges.push_back(range);
        auto transfer = std::make_unique<Transfer>();
        // The task shares the flag with the transfer, so it can still read it once the transfer is
        // destroyed. A receiver may drop the transfer inside a call, hence the new look before
        // each later call.
        MainThread::Post([this, &receiver, range, alive = transfer->alive] {
            // Skips "bytes=", and stoll stops at the dash: "bytes=4294967298-" gives 4294967298.
            const std::int64_t first = std::stoll(range.substr(6));
            const auto head = HttpHead{.responseCode = 206,
                                       .length = m_Whole - first,
                                       .range = HttpRange{first, m_Whole - 1, m_Whole}};
            receiver.OnHead(head);
            // With one byte left this is substr(2), "z". The range must start within the last
            // three bytes or at the end, or substr throws.
            const std::string_view rest =
                std::string_view("xyz").substr(static_cast<std::size_t>(3 - (m_Whole - first)));
            if (*alive) {
                receiver.OnData(AsBytes(rest));
            }
            if (*alive) {
                receiver.OnComplete({.result = HttpResult::Success, .responseCode = 206});
            }
        });
        return transfer;
    }

    std::vector<std::string> ranges;

private:
    struct Transfer final : IHttpTransfer {
        ~Transfer() override { *alive = false; }
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    };

    std::int64_t m_Whole;
};

TEST(DownloadResume, GoesOnFromBeyondFourGigabytes) {
    // 4294967299; the shift is done in 64 bits because 4 << 30 does not fit an int.
    constexpr std::int64_t Whole = (std::int64_t{4} << 30) + 3;
    const TempDirectory directory;
    // What arrived before, in a sparse file: all but the last byte.
    FileStream(directory / "a.download", FileMode::Create).SetLength(Whole - 1);
    auto client = std::make_unique<RestOfFile>(Whole);
    // Taken before the move, which hands over the pointer but leaves the object where it is.
    const RestOfFile& answers = *client;
    InstallService<IHttpClient>(std::move(client));

    auto& downloads = FrameworkEntry::GetModule<IDownloadManager>();
    downloads.OnCreate({.MaxAgentCount = 1, .Timeout = 30});
    std::vector<std::int64_t> lengths;
    downloads.DownloadStart().Add(
        [&](const std::any&, DownloadStartEventArgs& e) { lengths.push_back(e.CurrentLength); });
    downloads.DownloadSuccess().Add(
        [&](const std::any&, DownloadSuccessEventArgs& e) { lengths.push_back(e.CurrentLength); });
    downloads.DownloadFailure().Add(
        [](const std::any&, DownloadFailureEventArgs& e) { ADD_FAILURE() << e.ErrorMessage; });
    downloads.AddDownload(directory / "a", "https://cdn.invalid/a");
    RunUntil([&] {
        FrameworkEntry::Update(0, 0);
        return downloads.WorkingAgentCount() + downloads.WaitingTaskCount() == 0;
    });

    EXPECT_EQ(answers.ranges, std::vector<std::string>{"bytes=4294967298-"});
    EXPECT_EQ(lengths, (std::vector<std::int64_t>{Whole - 1, Whole}));
    FileStream file(directory / "a", FileMode::Read);
    EXPECT_EQ(file.Length(), Whole);
    // The last byte of the hole, which reads as zero, and then the one byte that was downloaded.
    file.SetPosition(Whole - 2);
    EXPECT_EQ(file.ReadToEnd(), Hex("00 7A"));
    FrameworkEntry::Shutdown();
}

}  // namespace
}  // namespace QL::Download
