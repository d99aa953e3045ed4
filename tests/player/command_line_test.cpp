/*
 * Runs the real player with faulty arguments or faulty packages and checks that it refuses to
 * start. Every case ends in ExpectRefusal, which compares the exit status, the empty standard
 * output and the single error line. Argument faults are listed as literal command lines, while
 * package faults are functions that alter a fresh PackageFiles before it is written. Each package
 * fault is tried as a folder and as a zip, since the two are named differently in the message.
 */
#include "player/package_fixture.h"
#include "player/player_process.h"

namespace QL::Testing {
namespace {

using ::testing::StartsWith;

struct Fault {
    std::string name;
    // Applied to a default PackageFiles before it is written, so it should spoil one thing and
    // leave the rest valid.
    std::function<void(PackageFiles&)> change;
    /// The whole line, or its start when it ends with "…".
    std::string line;
};

/// The player refuses to start, with one line on the standard error and nothing else.
void ExpectRefusal(const std::vector<std::string>& arguments, std::string line) {
    const PlayerProcess::Finished finished = RunPlayer(arguments);
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.out, "");
    // The mark is for text that comes from the system or a library and may vary. It takes several
    // bytes in UTF-8, so its whole length is cut off, not one character.
    if (line.ends_with("…")) {
        line.resize(line.size() - std::string_view("…").size());
        EXPECT_THAT(finished.err, StartsWith(line));
    } else {
        EXPECT_EQ(finished.err, line + "\n");
    }
    // Needed for the prefix case, where the comparison above would accept further lines. The text
    // is printed on failure because a count alone does not show what was said.
    EXPECT_EQ(std::ranges::count(finished.err, '\n'), 1) << finished.err;
}

TEST(PlayerCommandLine, AnArgumentAtFaultIsNamedInOneLine) {
    const TempDirectory directory;
    const std::string package = PackageFiles().WriteFolder(directory);
    const std::string data = directory / "data";
    // A plain file serves two cases: a data path that can not become a directory, and a package
    // that is neither a folder nor a zip.
    directory.Write("file", ToBytes("x"));
    // Apart from the cases that leave out or spoil the package or data path, both are valid here,
    // so the message can only come from the argument under test.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "ql-player: --package is required"},
        {{"--package", package}, "ql-player: --data is required"},
        {{"--package", package, "--data", data, "--bogus"},
         "ql-player: The following argument was not expected: --bogus"},
        {{"--package", package, "--data", data, "--frame-rate", "-1"},
         "ql-player: --frame-rate: must be a whole number, 0 or more, not -1"},
        {{"--package", package, "--data", data, "--frame-rate", "30fps"},
         "ql-player: --frame-rate: must be a whole number, 0 or more, not 30fps"},
        {{"--package", package, "--data", data, "--until", "soon"},
         "ql-player: --until: must be handover or done, not soon"},
        {{"--package", package, "--data", data, "--timeout", "0"},
         "ql-player: --timeout: must be a number of seconds above 0, not 0"},
        {{"--package", package, "--data", data, "--account-url", "ftp://host"},
         "ql-player: --account-url: must be an http:// or https:// address, not ftp://host"},
        {{"--package", package, "--data", data, "--account-url", "http://"},
         "ql-player: --account-url: must be an http:// or https:// address, not http://"},
        {{"--package", package, "--data", data, "--trust", directory / "nowhere"},
         "ql-player: --trust: File does not exist: " + directory / "nowhere"},
        {{"--package", package, "--data", directory / "file"},
         "ql-player: --data " + directory / "file" + ": can not be made a directory…"},
        {{"--package", directory / "nowhere", "--data", data},
         "ql-player: " + directory / "nowhere" + ": there is no such folder or zip"},
        {{"--package", directory / "file", "--data", data},
         "ql-player: " + directory / "file" + ": is no folder, and no zip: …"},
    };
    for (const auto& [arguments, line] : cases) {
        SCOPED_TRACE(line);
        ExpectRefusal(arguments, line);
    }
}

TEST(PlayerCommandLine, APackageAtFaultIsNamedByFileAndField) {
    // Key and value are captured by copy, because the returned function runs long after the
    // arguments of this call are gone.
    const auto set = [](const std::string& key, const Platform::Json& value) {
        return [key, value](PackageFiles& files) { files.manifest[key] = value; };
    };
    // Replaces the manifest's text as a whole. An empty text makes Contents() leave player.json
    // out, which is how "no manifest" is made; "{" is written as it stands.
    const auto text = [](const std::string& manifest) {
        return [manifest](PackageFiles& files) { files.manifestText = manifest; };
    };
    // The order does not matter, as each fault gets its own files. Contents() names the scene file
    // after the manifest's launchScene, so "scene outside" also asks for a file at
    // ../Launch.scene: the refusal must be about the name, not about a file that is absent. Two
    // signing keys, one well formed but of the wrong length and one not Base64, must give the same
    // line.
    std::vector<Fault> faults = {
        {"no manifest", text(""), "player.json: is missing"},
        {"no JSON", text("{"), "player.json: is not JSON: …"},
        {"no object", text("[1, 2]"), "player.json: holds no JSON object"},
        {"platform", set("platform", "Symbian"),
         R"(player.json: "platform" is none of Android, IPhonePlayer, WindowsPlayer, )"
         R"(WindowsEditor, OSXPlayer, OSXEditor, LinuxPlayer, WebGLPlayer: Symbian)"},
        {"identifier", set("identifier", 7), R"(player.json: "identifier" is not a text)"},
        {"version", set("version", ""), R"(player.json: "version" is empty)"},
        {"scene outside", set("launchScene", "../Launch.scene"),
         R"(player.json: "launchScene" is no file name inside the package: ../Launch.scene)"},
        {"scene absolute", set("launchScene", "/etc/hostname"),
         R"(player.json: "launchScene" is no file name inside the package: /etc/hostname)"},
        {"scene missing",
         [](PackageFiles& files) {
             // Changing files.manifest itself would rename the written scene along with it, and
             // the file would be there. Only the text is changed, so the scene stays Launch.scene
             // while the manifest asks for Other.scene.
             Platform::Json changed = files.manifest;
             changed["launchScene"] = "Other.scene";
             files.manifestText = changed.dump();
         },
         R"(player.json: "launchScene" names a file that is not there: Other.scene)"},
        {"publishing", set("publishSettings", "lan"),
         R"(player.json: "publishSettings" is not a JSON object)"},
        {"publishing field", set("publishSettings", {{"accountServise", Platform::Json::object()}}),
         R"(player.json: "publishSettings" does not fit: …)"},
        {"no answer", set("publishSettings", {{"accountAnswerLimit", 0}}),
         R"(player.json: "publishSettings" has an accountAnswerLimit of 0, which refuses every )"
         R"(answer)"},
        {"short key", set("codeSigningKey", "AAECAwQFBgcICQoLDA0ODw=="),
         R"(player.json: "codeSigningKey" is not Base64 of 32 bytes)"},
        {"no Base64", set("codeSigningKey", "not Base64!"),
         R"(player.json: "codeSigningKey" is not Base64 of 32 bytes)"},
        {"scene no JSON", [](PackageFiles& files) { files.scene = "{"; }, "Launch.scene: …"},
        {"scene unknown type",
         [](PackageFiles& files) {
             files.scene = R"({"objects": [{"components": [{"type": "No.Such"}]}]})";
         },
         "Launch.scene: …"},
    };
    // Every top-level key of the default manifest is required. Without launchScene, Contents()
    // still writes the scene as Launch.scene, so the missing key is the only fault.
    for (const char* key : {"platform", "identifier", "version", "launchScene", "publishSettings",
                            "codeSigningKey"}) {
        faults.push_back({key, [key](PackageFiles& files) { files.manifest.erase(key); },
                          Platform::Format(R"(player.json: "{0}" is missing)", key)});
    }

    for (const bool isZip : {false, true}) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(Platform::Format("{0}, zip {1}", fault.name, isZip));
            // A new directory and new files for each run keep one fault from leaking into the
            // next.
            const TempDirectory directory;
            PackageFiles files;
            fault.change(files);
            const std::string package =
                isZip ? files.WriteZip(directory) : files.WriteFolder(directory);
            // A file in a folder is named as package/player.json, and one in a zip as
            // package.zip!/player.json, so the separator is chosen by the kind of package.
            ExpectRefusal(
                {"--package", package, "--data", directory / "data", "--headless"},
                Platform::Format("ql-player: {0}{1}{2}", package, isZip ? "!/" : "/", fault.line));
        }
    }
}

TEST(PlayerCommandLine, UntilDoneNeedsTheEventModuleInTheScene) {
    const TempDirectory directory;
    const std::string package = PackageFiles().WriteFolder(directory);
    // The default scene holds one object without components. It is valid by itself, and becomes a
    // fault only together with --until done.
    ExpectRefusal(
        {"--package", package, "--data", directory / "data", "--headless", "--until", "done"},
        "ql-player: " + package +
            "/Launch.scene: has no QL.EventComponent, through which --until done hears");
}

}  // namespace
}  // namespace QL::Testing
