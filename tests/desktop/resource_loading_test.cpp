#include "desktop/zip_android_assets.h"
#include "platform/scene/application.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/text_asset.h"
#include "platform/services/service.h"
#include "resource/loader/archive_pool.h"
#include "resource/scene_manager.h"
#include "support/device.h"

namespace QL::Resource {
namespace {

using namespace Testing;
using Platform::Format;
using Platform::SceneObject;
using enum LoadType;

class Loading : public Device {
protected:
    void LaunchWith(std::vector<Source> sources) {
        Install({.resources = std::move(sources)});
        Launch();
    }

    LoadAssetCallbacks Noting() {
        return LoadAssetCallbacks(
            [this](const std::string& name, const AssetHandle& asset, float, const std::any&) {
                trace.push_back(name);
                assets.push_back(asset);
            },
            [this](const std::string&, LoadResourceStatus status, const std::string& message,
                   const std::any&) { trace.push_back(Format("{0}: {1}", status, message)); });
    }

    /// Of the records that awaited loads travel with.
    static int AwaitedRecords() {
        int records = 0;
        for (const auto& info : ReferencePool::GetAllReferencePoolInfos()) {
            records += info.Type->FullName().find("TaskSourceRef") != std::string::npos
                           ? info.UsingReferenceCount
                           : 0;
        }
        return records;
    }

    static Trace InUseOf(std::string_view pool) {
        Trace names;
        for (const auto& info : Pool(pool).GetAllObjectInfos()) {
            if (info.IsInUse()) {
                names.push_back(info.Name);
            }
        }
        std::ranges::sort(names);
        return names;
    }

    Trace trace;
    std::vector<AssetHandle> assets;
};

TEST_F(Loading, EveryLoadTypeFromEveryPlace) {
    const auto versionOf = [](int number, bool appendHash) {
        Version version{
            .resourceVersion = number, .appendHash = appendHash, .compressManifest = appendHash};
        for (int type = 0; type < 8; ++type) {
            for (const char* container : {"", "packs/界"}) {
                const std::string name =
                    Format("界 {0}/#%41{1}", *container ? "packed" : "loose", type);
                version.resources.push_back(Holding(Format("{0} v{1}", name, number),
                                                    {.name = name,
                                                     .loadType = static_cast<LoadType>(type),
                                                     .fileSystemName = container}));
            }
        }
        return version;
    };
    const auto expectAll = [&](int number) {
        for (const Source& source : versionOf(number, false).resources) {
            EXPECT_EQ(Load(source.name), Format("{0} v{1}", source.name, number));
        }
    };

    for (const bool packageHasHash : {false, true}) {
        for (const bool isZipped : {false, true}) {
            SCOPED_TRACE(Format("hash {0}, zip {1}", packageHasHash, isZipped));
            std::filesystem::remove_all(directory / "data");
            Install(versionOf(1, packageHasHash));
            std::string& package = Platform::Application::GetEnvironment().streamingAssetsPath;
            package = directory / "package";
            if (isZipped) {
                Sample::Files files;
                for (auto& [name, contents] :
                     Sample::Content(versionOf(1, packageHasHash)).PackageFiles()) {
                    files["assets/" + name] = std::move(contents);
                }
                const std::string zip = Format("game{0}.apk", packageHasHash);
                directory.Write(zip, Sample::MakeZip(files, Sample::ZipMethod::Store));
                Platform::InstallService<Platform::IAndroidAssets>(
                    Desktop::MakeZipAndroidAssets(directory / zip));
                package = "jar:file://" + directory / zip + "!/assets";
            }
            Launch();
            expectAll(1);

            Publish(versionOf(2, isZipped));
            ASSERT_EQ(Patch(), "Completed");
            expectAll(2);
            Launch();
            expectAll(2);
        }
    }
}

TEST_F(Loading, ResourcesAreMaskedWithTheirHashCodeLowestByteFirst) {
    // By hand, since the content builder masks with the code that unmasks.
    Bytes full(300);
    for (std::size_t i = 0; i < full.size(); ++i) {
        full[i] = 'a' ^ Hex("04 03 02 F1")[i % 4];
    }
    Bytes quick = full;
    std::fill(quick.begin() + 220, quick.end(), 'a');
    directory.Write("package/full.res", full);
    directory.Write("package/quick.res", quick);
    directory.Write(
        "package/ResManifest.dat",
        Hex("51 4C 4D 00  0 0 0 0 0  00 01  01 07 41 73 73 65 74 73 2F  01 00"
            "  02  01 66 00 00  01 71 01 00"
            "  02  04 66 75 6C 6C 00 00     06 00 AC 02  04 03 02 F1  0 0 0 0  00 00"
            "      05 71 75 69 63 6B 00 00  05 00 AC 02  04 03 02 F1  0 0 0 0  00 00  00"));
    Launch();
    EXPECT_EQ(Load("f"), std::string(300, 'a'));
    EXPECT_EQ(Load("q"), std::string(300, 'a'));
}

TEST_F(Loading, DependenciesOfEveryDepthStayOpenWithTheirAsset) {
    // A ring, and longer than there are agents.
    std::vector<Source> ring;
    Trace names;
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string next(1, c == 'z' ? 'a' : static_cast<char>(c + 1));
        ring.push_back(Holding({c}, {.name = {c}, .dependencies = {next + ".res"}}));
        names.push_back(std::string{c} + ".res");
    }
    LaunchWith(ring);
    resources->LoadAsset("Assets/a", Noting());
    resources->LoadAsset("Assets/a", Noting());
    resources->LoadAsset("Assets/m", Noting(), {.priority = 1});
    FramesUntil([&] { return trace.size() == 3; });
    EXPECT_THAT(trace, ElementsAre("Assets/m", "Assets/a", "Assets/a"));
    EXPECT_EQ(assets[1], assets[2]);
    EXPECT_EQ(Pool("Resource Pool").Count(), 26);

    resources->UnloadAsset(assets[0]);
    resources->UnloadAsset(assets[1]);
    Frame();
    EXPECT_TRUE(!assets[0] && assets[1]);
    EXPECT_EQ(InUseOf("Resource Pool"), names);

    resources->UnloadAsset(assets[2]);
    Pool("Asset Pool").ReleaseAllUnused();
    Frame();
    EXPECT_FALSE(assets[2]);
    EXPECT_THAT(InUseOf("Resource Pool"), IsEmpty());
    EXPECT_FAILS(resources->UnloadAsset(nullptr), "Invalid param asset.");
}

TEST_F(Loading, AFailureIsReportedOnceLeavesNothingHeldAndCanBeTriedAgain) {
    Source prefabs = Holding("", {.name = "prefabs"});
    prefabs.assets["Assets/broken.prefab"] = ToBytes(R"({"objects": [{}, {}]})");
    LaunchWith({Holding("main",
                        {.name = "main", .dependencies = {"file.res", "memory.res", "stream.res"}}),
                Holding("", {.name = "file"}),
                Holding("", {.name = "memory", .loadType = LoadFromMemory}),
                Holding("", {.name = "stream", .loadType = LoadFromStreamAndDecrypt}),
                Holding("", {.name = "bytes", .loadType = LoadFromBinary}),
                Holding("", {.name = "odd", .dependencies = {"bytes.res"}}), prefabs});
    const auto expectFailure = [&](const std::string& name, const std::string& failure,
                                   const Platform::Type* type = nullptr) {
        resources->LoadAsset("Assets/" + name, Noting(), {.assetType = type});
        FramesUntil([&] { return !trace.empty() && InUse<LoadResourceTask>() == 0; });
        Load("file");
        EXPECT_THAT(std::exchange(trace, {}), ElementsAre(failure));
        Pool("Asset Pool").ReleaseAllUnused();
        EXPECT_THAT(InUseOf("Resource Pool"), IsEmpty()) << name;
        Pool("Resource Pool").ReleaseAllUnused();
    };
    expectFailure("none", "NotExist: Check Asset Assets/none Failed.");
    expectFailure("bytes", "TypeError: asset Assets/bytes type not matched.");
    expectFailure("odd", "DependencyError: Add Resource Task Failed.");
    expectFailure("broken.prefab", "AssetError: Failed to load asset Assets/broken.prefab");
    expectFailure("main", "AssetError: Failed to load asset Assets/main",
                  &Platform::TypeOf<SceneObject>());

    for (const std::string name : {"file", "memory", "stream"}) {
        const std::string file = "package/" + name + ".res";
        const Bytes whole = directory.Read(file).value();
        directory.Write(file, ByteView(whole).first(whole.size() - 1));
        expectFailure("main", "NotExist: Failed to load ab from " +
                                  (name == "file" ? directory / file : name));
        directory.Write(file, whole);
    }
    EXPECT_EQ(Load("main"), "main");
}

TEST_F(Loading, AssetsAndDependenciesFollowTheVariantRules) {
    LaunchWith({Holding("", {.name = "main", .dependencies = {"font.tw.res"}}),
                Holding("simplified", {.name = "font", .variant = "cn"}),
                Holding("", {.name = "font", .variant = "tw"}),
                Holding("", {.name = "odd", .dependencies = {"only.tw.res"}}),
                Holding("", {.name = "only", .variant = "tw"})});
    Finish(Res::LoadAsset("Assets/main"));
    EXPECT_THAT(InUseOf("Resource Pool"), ElementsAre("font.cn.res", "main.res"));
    EXPECT_EQ(Load("font@tw"), "simplified");
    EXPECT_FAILS(resources->LoadAsset("Assets/odd", Noting()), "cannot find resource only.cn.res");

    using Record = ResourceManifest::Resource;
    const std::vector<Record> records = {{.Name = "main", .DependencyIndexes = {1, 2, 1, 3}},
                                         {.Name = "font", .Variant = "tw"},
                                         {.Name = "font", .Variant = "cn"},
                                         {.Name = "x", .Variant = "cn"}};
    EXPECT_THAT(resources->GetDependencyResourceIds(records[0], records),
                ElementsAre(ResourceId("font", "cn", "res"), ResourceId("x", "cn", "res")));
    EXPECT_RAISES(
        resources->GetDependencyResourceIds({.Name = "odd", .DependencyIndexes = {4}}, records),
        std::out_of_range);
}

TEST_F(Loading, AnEntryThatItsContainerLacksDoesNotExist) {
    const Source other = Holding("other", {.name = "other", .fileSystemName = "pack"});
    Install({.resources = {other}});
    const Bytes lacking = directory.Read("package/pack.pak").value();
    Install(
        {.resources = {
             other, Holding("", {.name = "file", .fileSystemName = "pack"}),
             Holding("", {.name = "memory", .loadType = LoadFromMemory, .fileSystemName = "pack"}),
             Holding("",
                     {.name = "bytes", .loadType = LoadFromBinary, .fileSystemName = "pack"})}});
    directory.Write("package/pack.pak", lacking);
    Launch();
    EXPECT_EQ(Load("file"), "NotExist-Failed to load ab from " + directory / "package/pack.pak");
    EXPECT_EQ(Load("memory"), "NotExist-Failed to load ab from memory");
    EXPECT_EQ(Load("bytes"), "NotExist-load Assets/bytes failed.");
    Bytes buffer(4, '.');
    EXPECT_EQ(resources->LoadBinaryFromFileSystem("Assets/bytes"), std::nullopt);
    EXPECT_EQ(resources->LoadBinaryFromFileSystem("Assets/bytes", buffer), 0);
    EXPECT_EQ(AsText(buffer), "....");
}

TEST_F(Loading, BinariesTellWhereTheyAreAndCanBeReadInPart) {
    Install({.appendHash = true,
             .resources = {
                 Holding("loose", {.name = "loose", .variant = "cn", .loadType = LoadFromBinary}),
                 Holding("", {.name = "loose", .variant = "tw", .loadType = LoadFromBinary}),
                 Holding("packed", {.name = "packed",
                                    .loadType = LoadFromBinaryAndQuickDecrypt,
                                    .fileSystemName = "pack"}),
                 Holding("", {.name = "later", .loadType = LoadFromBinary, .updateTag = OnDemand}),
                 Holding("", {.name = "asset", .fileSystemName = "pack"})}});
    Launch();
    using enum HasAssetResult;
    for (const auto& [name, result] : {std::pair("Assets/loose@tw", BinaryOnDisk),
                                       {"Assets/packed", BinaryOnFileSystem},
                                       {"Assets/later", NotReady},
                                       {"Assets/asset", AssetOnFileSystem},
                                       {"a", NotExist}}) {
        EXPECT_EQ(Res::HasAsset(name), result) << name;
    }
    EXPECT_EQ(std::filesystem::file_size(Res::GetBinaryPath("Assets/loose@TW").value()), 305);
    EXPECT_EQ(Res::GetBinaryPath("Assets/packed"), std::nullopt);
    const BinaryStorage storage = Res::GetBinaryStorage("Assets/packed").value();
    EXPECT_TRUE(storage.storageInReadOnly && storage.storageInFileSystem);
    EXPECT_EQ(storage.relativePath + " " + storage.fileName, "pack.pak packed.res");
    EXPECT_EQ(Res::GetBinaryLength("Assets/packed"), 306);
    EXPECT_EQ(Res::GetBinaryLength("Assets/later") + Res::GetBinaryLength("Assets/asset"), -2);

    Bytes buffer(300, '.');
    EXPECT_EQ(resources->LoadBinaryFromFileSystem("Assets/packed", buffer,
                                                  {.startIndex = 1, .length = 5}),
              5);
    EXPECT_EQ(AsText(buffer), ".packe" + std::string(294, '.'));
    EXPECT_FAILS(
        resources->LoadBinaryFromFileSystem("Assets/loose@CN"),
        "Can not load binary 'Assets/loose@CN' from file system which is not use file system.");
    EXPECT_TRUE(Res::LoadBinary("Assets/packed").IsDone());
    EXPECT_FAILS(Res::LoadBinary("Assets/asset").Result(),
                 "Load Binary-Assets/asset failed. TypeError-Can not load binary 'Assets/asset' "
                 "which is not a binary asset.");

    Res::LoadBinary("a", LoadBinaryCallbacks([](const auto&...) {}));
    EXPECT_THAT(TakeErrors(),
                ElementsAre(HasSubstr(
                    "Can not load binary 'Assets/Works/Resource/a' which is not exist.")));
    EXPECT_EQ(FailureOf<std::invalid_argument>([] { LoadBinaryCallbacks(nullptr); }),
              "Load binary success callback is invalid.");
}

TEST_F(Loading, AnAwaitedLoadThatFailsSaysWhyAndGivesItsRecordBack) {
    LaunchWith({Holding("a", {.name = "a"})});
    EXPECT_FAILS(Finish(Res::LoadAsset("Audio/x.wav")),
                 "Load Asset-Assets/Works/Resource/Audio/x.wav failed. NotExist-Check Asset "
                 "Assets/Works/Resource/Audio/x.wav Failed.");
    EXPECT_EQ(AwaitedRecords(), 0);

    // In a holder of the game's own, they complete the game's record, and leave user data of
    // another kind alone.
    const LoadAssetCallbacks own(Res::DefaultOnLoadAssetSucceed, Res::DefaultOnLoadAssetFailed);
    const auto loadOwn = [&](const std::string& name) {
        Platform::CompletionSource<AssetHandle> source;
        auto loaded = source.GetTask();
        Res::LoadAsset(
            name, own,
            {.userData = Res::TaskSourceRef<AssetHandle>::Create(name, std::move(source))});
        return loaded;
    };
    const AssetHandle asset = Finish(loadOwn("Assets/a"));
    EXPECT_NE(dynamic_cast<Platform::TextAsset*>(asset.Get()), nullptr);
    Res::UnloadAsset(asset);
    EXPECT_FAILS(Finish(loadOwn("Assets/b")),
                 "Load Asset-Assets/b failed. NotExist-Check Asset Assets/b Failed.");
    EXPECT_EQ(AwaitedRecords(), 0);
    const std::any other = 5;
    Res::DefaultOnLoadAssetSucceed("a", {}, 0, other);
    Res::DefaultOnLoadAssetFailed("a", LoadResourceStatus::NotExist, "", other);
    Res::DefaultOnLoadBinarySucceed("a", {}, 0, other);
    Res::DefaultOnLoadBinaryFailed("a", LoadResourceStatus::NotExist, "", other);
}

TEST(SceneName, IsTheLastPartWithoutItsExtensionAndNoneCannotLoad) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Scenes/Main.orvex", "Main"}, {"Main", "Main"}, {"Scenes/", ""}, {".orvex", ".orvex"}};
    for (const auto& [assetName, sceneName] : cases) {
        EXPECT_EQ(LoadResourceApi::GetSceneName(assetName), sceneName) << assetName;
    }
    EXPECT_FAILS(LoadResourceApi::LoadSceneAsync({}, "Scenes/", {}, {}).Result(),
                 "Scene name 'Scenes/' is invalid.");
}

TEST(ResourceModule, FindsNothingBeforeItIsCreated) {
    const ResourceManager module;
    EXPECT_EQ(module.HasAsset("Assets/a"), HasAssetResult::NotExist);
    EXPECT_EQ(module.GetAssetInfo("Assets/a"), std::nullopt);
    EXPECT_EQ(module.GetResourceInfo("Assets/a"), nullptr);
    EXPECT_EQ(module.GetResourceInfo(ResourceId("a", "", "res")), nullptr);
    EXPECT_FAILS(module.HasAsset(""), "Invalid param assetName");
}

TEST_F(Loading, OverlappingLoadsOfABinaryShareOneRead) {
    LaunchWith({Holding("old", {.name = "Works/Resource/a", .loadType = LoadFromBinary})});
    const auto first = Res::LoadBinary("a");
    std::vector<Platform::Task<Bytes>> tasks = {Res::LoadBinary("a"), Res::LoadBinary("a")};
    EXPECT_EQ(AwaitedRecords(), 1);
    EXPECT_EQ(Finish(first).size(), 303);
    EXPECT_EQ(tasks[1].Result(), first.Result());

    directory.Write("package/Works/Resource/a.res", AsBytes("new"));
    EXPECT_EQ(AsText(Finish(Res::LoadBinary("a"))), "new");
}

TEST_F(Loading, APrefabIsATemplateThatGoesWithItsArchiveOrWhenNothingRefersToIt) {
    Source source = Holding("text", {.name = "text"});
    source.assets["Assets/a.prefab"] =
        ToBytes(R"({"objects": [{"name": "A", "children": [{"name": "B"}]}]})");
    LaunchWith({source});
    const AssetHandle keepsArchive = Finish(Res::LoadAsset("Assets/text"));
    std::stop_token prefabEnd;
    {
        const AssetHandle prefab = Finish(Res::LoadAsset("Assets/a.prefab"));
        EXPECT_EQ(SceneObject::Find("A"), nullptr);
        Platform::Instantiate(dynamic_cast<SceneObject&>(*prefab));
        prefabEnd = prefab->DestroyToken();
        Res::UnloadAsset(prefab);
        resources->ForceUnloadUnusedAssets();
        Frame();
        Frame();
        EXPECT_TRUE(prefab);
    }
    resources->ForceUnloadUnusedAssets();
    Frame();
    Frame();
    EXPECT_TRUE(prefabEnd.stop_requested() && keepsArchive);
    EXPECT_NE(SceneObject::Find("A/B"), nullptr);
    EXPECT_EQ(Finish(Res::LoadAsset("Assets/a.prefab"))->Name(), "A");
}

TEST_F(Loading, ACallbackMayThrowReloadOrShutDown) {
    const auto loadThen = [&](const std::function<void()>& action) {
        bool hasRun = false;
        Res::LoadAsset("Assets/a",
                       [&](const std::string&, const AssetHandle& asset, float, const std::any&) {
                           hasRun = true;
                           assets.push_back(asset);
                           action();
                       });
        Res::LoadAsset("Assets/b", Noting());
        FramesUntil([&] { return hasRun; });
    };
    LaunchWith({{.name = "both", .assets = {{"Assets/a", ToBytes("a")}, {"Assets/b", {}}}}});
    loadThen([] { throw std::runtime_error("thrown"); });
    FramesUntil([&] { return std::exchange(trace, {}).size() == 1; });
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("thrown")));

    // The first comes from the pool, inside the module's update; the second from a worker.
    for (int round = 0; round < 2; ++round) {
        events.clear();
        loadThen([&] {
            resources->InitVersionList(true);
            Res::UnloadAsset(assets.back());
        });
        FramesUntil([&] { return !events.empty(); });
        resources->InitResourceLoader();
        Res::UnloadAsset(assets.back());
    }
    EXPECT_EQ(Load("a"), "a");
    EXPECT_THAT(InUseOf("Asset Pool"), IsEmpty()) << "Unloading works again.";
    Pool("Asset Pool").ReleaseAllUnused();
    loadThen([] { FrameworkEntry::Shutdown(); });
    Frame();
    EXPECT_THAT(trace, IsEmpty());
}

TEST_F(Loading, TheEndOfTheComponentOrTheFrameworkSilencesWhatIsUnderWay) {
    for (const bool isQuit : {true, false}) {
        LaunchWith({Holding("a", {.name = "a"}), Holding("b", {.name = "b"}),
                    Holding("c", {.name = "c", .loadType = LoadFromBinary})});
        const AssetHandle held = Finish(Res::LoadAsset("Assets/a"));
        const auto waiting = Res::LoadAsset("Assets/b");
        Frame();
        const auto reading = Res::LoadBinary("Assets/c");
        isQuit ? Quit() : void(componentLife.request_stop());
        FramesUntil([&] { return waiting.IsDone() && reading.IsDone(); });
        EXPECT_TRUE(waiting.IsCanceled() && reading.IsCanceled());
        EXPECT_EQ(!held, isQuit);
        Res::UnloadAsset(held);
    }
}

class Scenes : public Loading {
protected:
    Scenes() {
        Platform::LoadLaunchScene("Launch", R"({"objects": [{"name": "InLaunch"}]})");
        Source source{.name = "scenes"};
        for (const char* name : {"Town", "Battle", "Fx", "Other/Fx", "MyLaunch", "Ui"}) {
            source.assets[Format("Assets/Works/Resource/{0}.orvex", name)] =
                ToBytes(Format(R"({{"objects": [{{"name": "In{0}"}}]}})", name));
        }
        source.assets["Assets/Works/Resource/Caves/Cave.scene"] =
            ToBytes(R"({"objects": [{"name": "InCave"}]})");
        source.assets["Assets/Works/Resource/Broken.orvex"] =
            ToBytes(R"({"objects": [{"name": "InBroken"}, 1]})");
        // Its load throws, since the variant that it depends on is not there.
        Source odd{.name = "odd", .dependencies = {"only.tw.res"}};
        odd.assets["Assets/Works/Resource/Odd.orvex"] = ToBytes(R"({"objects": []})");
        LaunchWith({source, odd, Holding("", {.name = "only", .variant = "tw"})});
        scenes = &FrameworkEntry::GetModule<ISceneManager>();
    }

    Trace Settle() const {
        FramesUntil([&] {
            return scenes->GetLoadingSceneAssetNames().empty() &&
                   scenes->GetUnloadingSceneAssetNames().empty();
        });
        Trace present;
        return Present();
    }

    /// The scenes whose objects are there, the active one marked.
    static Trace Present() {
        Trace present;
        const std::string active =
            std::filesystem::path(Platform::GetActiveScene().name).stem().string();
        for (const std::string name : {"Launch", "Town", "Battle", "Fx", "Ui", "Cave", "Broken"}) {
            if (SceneObject::Find("In" + name)) {
                present.push_back(name + (active == name ? "*" : ""));
            }
        }
        return present;
    }

    ISceneManager* scenes = nullptr;
    const ISceneManager::SceneCallback note = [this](Platform::Scene& scene) {
        trace.push_back(scene.name);
    };
};

TEST_F(Scenes, TheMainSceneReplacesTheLastAndTakesTheAdditiveOnesAway) {
    scenes->ChangeMainScene("Town", true, note);
    EXPECT_FAILS(scenes->ChangeMainScene("Battle", true, note),
                 "Cannot Change Main Scene when other scene is loading");
    scenes->LoadAdditionScene("Fx.orvex", true, note);
    scenes->LoadAdditionScene("Fx", true, nullptr);
    scenes->LoadAdditionScene("Broken", true, note);
    scenes->LoadAdditionScene("None", true, note);
    EXPECT_THAT(Settle(), ElementsAre("Town*", "Fx"));
    EXPECT_THAT(std::exchange(trace, {}), ElementsAre("Town", "Fx"));
    EXPECT_FAILS(scenes->LoadAdditionScene("Town", false, note), "Invalid Scene type");
    EXPECT_FAILS(scenes->ChangeMainScene("Fx", false, note), "Invalid Scene type");

    scenes->ChangeMainScene("Town", true, note);
    scenes->ChangeMainScene("Battle", false, note);
    EXPECT_TRUE(scenes->SceneIsUnloading("Fx"));
    EXPECT_THAT(Settle(), ElementsAre("Town*", "Battle"));

    scenes->LoadScene("Fx.orvex", {.userData = 5});
    EXPECT_THAT(Settle(), ElementsAre("Town*", "Battle", "Fx"));
    InitTables(true);
    scenes->UnloadScene("Town");
    scenes->UnloadScene("Fx.orvex");
    EXPECT_THAT(Settle(), ElementsAre("Battle*"));
    EXPECT_THAT(scenes->GetLoadedSceneAssetNames(), ElementsAre("Battle"));

    Platform::ReloadLaunchScene();
    Frame();
    scenes->ChangeMainScene("Battle", true, note);
    EXPECT_THAT(Settle(), ElementsAre("Battle*"));
    EXPECT_THAT(trace, ElementsAre("Battle", "Battle"));
}

TEST_F(Scenes, OfAnotherExtensionAreKnownByTheirNameAndGoLikeAnyOther) {
    scenes->ChangeMainScene("Town", true, note);
    scenes->LoadAdditionScene("Caves/Cave.scene", true, note);
    EXPECT_THAT(Settle(), ElementsAre("Town*", "Cave"));
    EXPECT_TRUE(scenes->SceneIsLoaded("Cave"));
    scenes->ChangeMainScene("Battle", true, note);
    EXPECT_TRUE(scenes->SceneIsUnloading("Cave"));
    EXPECT_THAT(Settle(), ElementsAre("Battle*"));

    scenes->ChangeMainScene("Caves/Cave.scene", true, note);
    EXPECT_THAT(Settle(), ElementsAre("Cave*"));
    scenes->ChangeMainScene("Town", true, note);
    EXPECT_THAT(Settle(), ElementsAre("Town*"));
    EXPECT_THAT(scenes->GetLoadedSceneAssetNames(), ElementsAre("Town"));
    EXPECT_THAT(trace, ElementsAre("Town", "Cave.scene", "Battle", "Cave.scene", "Town"));
}

TEST_F(Scenes, ThatTheEngineTookAwayInTheFrameLeaveAChangeOfTheMainSceneWhole) {
    scenes->ChangeMainScene("Town", true, note);
    scenes->LoadAdditionScene("Fx", false, nullptr);
    scenes->LoadAdditionScene("Ui", false, nullptr);
    EXPECT_THAT(Settle(), ElementsAre("Town*", "Fx", "Ui"));
    // The resource module that loaded them is another now, so only the engine knows them.
    InitTables(true);
    Platform::UnloadScene("Ui").Forget();
    scenes->ChangeMainScene("Battle", true, note);
    EXPECT_TRUE(scenes->SceneIsUnloading("Fx"));
    EXPECT_FALSE(scenes->SceneIsLoaded("Ui"));
    EXPECT_THAT(Settle(), ElementsAre("Battle*"));
}

TEST_F(Scenes, WhoseLoadThrowsLeaveNoRecordBehind) {
    EXPECT_FAILS(scenes->LoadAdditionScene("Odd", true, note), "cannot find resource only.cn.res");
    EXPECT_FALSE(scenes->SceneIsLoading("Odd"));
    scenes->ChangeMainScene("Town", true, note);
    scenes->LoadAdditionScene("Fx", false, note);
    EXPECT_THAT(Settle(), ElementsAre("Town*", "Fx"));

    EXPECT_FAILS(scenes->ChangeMainScene("Odd", true, note), "cannot find resource only.cn.res");
    EXPECT_THAT(scenes->GetLoadingSceneAssetNames(), IsEmpty());
    EXPECT_THAT(scenes->GetUnloadingSceneAssetNames(), IsEmpty());
    EXPECT_THAT(scenes->GetLoadedSceneAssetNames(), ElementsAre("Fx", "Town"));
    StepFrames(3);
    EXPECT_THAT(Present(), ElementsAre("Town*", "Fx"));
    EXPECT_THAT(trace, ElementsAre("Town", "Fx"));
}

TEST_F(Scenes, AreAllTakenAwayAtTheEndWhereverTheyAre) {
    scenes->ChangeMainScene("Caves/Cave.scene", false, note);
    scenes->LoadAdditionScene("Fx", false, nullptr);
    EXPECT_THAT(Settle(), ElementsAre("Launch*", "Fx", "Cave"));
    scenes->UnloadScene("Fx");
    scenes->LoadAdditionScene("Ui", false, note);
    ASSERT_TRUE(scenes->SceneIsUnloading("Fx") && scenes->SceneIsLoading("Ui"));
    Quit();
    StepFrames(3);
    EXPECT_THAT(Present(), ElementsAre("Launch*"));
    EXPECT_THAT(trace, ElementsAre("Cave.scene"));
}

TEST_F(Scenes, LoadOnceWithProgressAndAreKnownByTheirWholeName) {
    std::vector<float> progress;
    const LoadSceneCallbacks callbacks(
        [&](const auto&...) { trace.emplace_back("loaded"); },
        [&](const std::string&, LoadResourceStatus, const std::string& message, const std::any&) {
            trace.push_back(message);
        },
        [&](const std::string&, float part, const std::any&) { progress.push_back(part); });
    for (const char* name : {"None", "Fx.orvex", "Fx.orvex", "Other/Fx.orvex", "MyLaunch.orvex"}) {
        Res::LoadScene(name, callbacks);
    }
    FramesUntil([&] { return trace.size() == 5; });
    EXPECT_THAT(std::exchange(trace, {}),
                ElementsAre("File not found. Assets/Works/Resource/None", "loaded", "loaded",
                            "Another scene named 'Fx' is loaded.", "loaded"));
    EXPECT_EQ(progress.back(), 1);

    const UnloadSceneCallbacks unloaded(
        [&](const std::string& name, const std::any&) { trace.push_back(name); },
        [&](const auto&...) { trace.emplace_back("failed"); });
    EXPECT_FAILS(Res::UnloadScene("NotLaunch", unloaded),
                 "Can not find asset of scene 'NotLaunch'.");
    for (const char* name : {"Fx", "MyLaunch", "Launch"}) {
        Res::UnloadScene(name, unloaded);
    }
    FramesUntil([&] { return trace.size() == 3; });
    EXPECT_THAT(trace, ElementsAre("failed", "Fx", "MyLaunch")) << "The last scene stays.";
    EXPECT_THAT(Settle(), ElementsAre("Launch*"));
    EXPECT_THAT(InUseOf("Resource Pool"), IsEmpty());
}

}  // namespace
}  // namespace QL::Resource
