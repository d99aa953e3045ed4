#include "launch/load_assemblies_stage.h"

#include "base/framework_exception.h"
#include "base/utility/converter.h"
#include "base/utility/json.h"
#include "base/utility/text.h"
#include "launch/launch_context.h"
#include "platform/runtime/console.h"
#include "platform/runtime/signed_image.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/services/code_loader.h"
#include "platform/services/service.h"
#include "resource/res.h"
#include "resource/resource_manager.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"
#include "shell/procedure_component.h"

namespace QL::GameModes {
namespace {

using Platform::ICodeLoader;
using Utility::Text::Format;

constexpr std::string_view AotPattern = "AotDlls/{0}.bytes";
constexpr std::string_view HotfixPattern = "HotfixDlls/{0}.bytes";
constexpr std::string_view DamagedMessage =
    "'{0}' was damaged on this device, so none of the game's code is run until it has been "
    "fetched again.";
constexpr std::string_view NotSignedMessage =
    "'{0}' is not signed by the key that this package trusts, or was changed since it was signed, "
    "so none of the game's code is run. Publish code signed with the key that the package was "
    "built with, or a package that trusts the new key.";

/// A code image whose signature has been checked.
struct CodeImage {
    std::string file;
    Bytes image;

    [[nodiscard]] ByteView Code() const {
        return ByteView(image).first(image.size() - Platform::SignedImage::SignatureLength);
    }
};

GameMode_LoadAssemblies::DllConfig ReadConfig(ByteView bytes) {
    GameMode_LoadAssemblies::DllConfig config;
    try {
        config = Utility::Json::ToObject<GameMode_LoadAssemblies::DllConfig>(
            Utility::Converter::GetString(bytes));
    } catch (const std::exception& error) {
        throw FrameworkException(
            Format("'{0}' is invalid: {1}", GameMode_LoadAssemblies::ConfigName, error.what()),
            std::current_exception());
    }
    for (const auto& [names, key] : {std::pair(&config.AotDllNames, "AotDllNames"),
                                     std::pair(&config.HotfixDllNames, "HotfixDllNames")}) {
        if (!*names) {
            throw FrameworkException(
                Format("'{0}' has no '{1}'.", GameMode_LoadAssemblies::ConfigName, key));
        }
    }
    return config;
}

/// Before any of the file is read, so that nothing is fetched that could not be checked.
ICodeLoader& RequireLoader(const std::string& file) {
    if (Platform::Application::GetEnvironment().codeSigningKey.empty()) {
        throw FrameworkException(
            Format("'{0}' can not be checked: there is no code signing key.", file));
    }
    auto* loader = Platform::FindService<ICodeLoader>();
    if (!loader) {
        throw FrameworkException(Format("'{0}' can not be loaded: there is no code loader.", file));
    }
    return *loader;
}

/// Whether the file that failed its check was damaged on this device, and is being fetched again.
Platform::Task<bool> IsDamaged(std::string file) {
    auto* resources = Launch::SystemResourceManager();
    if (!resources) {
        co_return false;
    }
    auto checking = resources->CheckDamage(Res::GetAssetPath(file));
    co_return co_await std::move(checking);
}

/// Each file is read only after the one before it has been checked.
Platform::Task<std::vector<CodeImage>> ReadImages(std::vector<std::string> names,
                                                  std::string_view pattern,
                                                  std::stop_token /*stop*/) {
    std::vector<CodeImage> images;
    for (const std::string& name : names) {
        std::string file = Format(pattern, name);
        RequireLoader(file);
        auto loading = Res::LoadBinary(file);
        Bytes image = co_await std::move(loading);
        if (!Platform::SignedImage::Open(image,
                                         Platform::Application::GetEnvironment().codeSigningKey)) {
            auto checking = IsDamaged(file);
            const bool isDamaged = co_await std::move(checking);
            // Said so that whoever reads a device's log knows what happened and what to do.
            throw FrameworkException(Format(isDamaged ? DamagedMessage : NotSignedMessage, file));
        }
        if (auto* resources = Launch::SystemResourceManager()) {
            resources->NoteSound(Res::GetAssetPath(file));
        }
        images.push_back({std::move(file), std::move(image)});
    }
    co_return images;
}

void Supplement(const std::vector<CodeImage>& supplements) {
    for (const CodeImage& supplement : supplements) {
        const int status = RequireLoader(supplement.file)
                               .LoadMetadataForAOTAssembly(supplement.Code(),
                                                           Platform::HomologousImageMode::SuperSet);
        if (status != 0) {
            Platform::Console::Warning(
                Format("The metadata of '{0}' was not taken: {1}.", supplement.file, status));
        }
    }
}

void LoadModules(const std::vector<CodeImage>& modules) {
    for (const CodeImage& module : modules) {
        try {
            RequireLoader(module.file).LoadAssembly(module.Code());
        } catch (const Platform::CodeLoadError& error) {
            throw FrameworkException(Format("'{0}' was not loaded: {1}", module.file, error.what()),
                                     std::current_exception());
        }
    }
}

}  // namespace

QL_REGISTER_TYPE(GameMode_LoadAssemblies);
QL_REGISTER_TYPE(GameMode_LoadAssemblies::DllConfig);

void GameMode_LoadAssemblies::DllConfig::Describe(Platform::TypeBuilder& type) {
    type.Field("AotDllNames", &DllConfig::AotDllNames)
        .Field("HotfixDllNames", &DllConfig::HotfixDllNames);
}

void GameMode_LoadAssemblies::OnInit(Procedure::ProcedureOwner& fsm) {
    GameStageBase::OnInit(fsm);
    m_RunOnceGuard = false;
}

void GameMode_LoadAssemblies::OnEnter(Procedure::ProcedureOwner& fsm) {
    GameStageBase::OnEnter(fsm);
    Launch::Track("startLoadAssemble");
    Launch::Fire(this,
                 LaunchView::Evt_OnLaunchStep::Create(LaunchView::LaunchStep::LoadDll, false));
    m_LoadFinished = false;
    LoadHotfix();
}

void GameMode_LoadAssemblies::LoadHotfix() {
    LoadAll().Forget();
}

Platform::Task<> GameMode_LoadAssemblies::LoadMetadataForAOTAssemblies(
    std::vector<std::string> aotDllNames) {
    auto reading = ReadImages(std::move(aotDllNames), AotPattern, DestroyToken());
    const std::vector<CodeImage> supplements = co_await std::move(reading);
    Supplement(supplements);
}

Platform::Task<> GameMode_LoadAssemblies::LoadAll() {
    if (std::exchange(m_RunOnceGuard, true)) {
        co_return;
    }
    auto loadingConfig = Res::LoadBinary(std::string(ConfigName));
    const Bytes configBytes = co_await std::move(loadingConfig);
    std::optional<DllConfig> config;
    std::exception_ptr invalid;
    try {
        config = ReadConfig(configBytes);
    } catch (const FrameworkException&) {
        invalid = std::current_exception();
    }
    if (invalid) {
        auto checking = IsDamaged(std::string(ConfigName));
        const bool isDamaged = co_await std::move(checking);
        if (isDamaged) {
            throw FrameworkException(Format(DamagedMessage, ConfigName));
        }
        std::rethrow_exception(invalid);
    }
    if (auto* resources = Launch::SystemResourceManager()) {
        resources->NoteSound(Res::GetAssetPath(ConfigName));
    }

    auto readingSupplements =
        ReadImages(std::move(*config->AotDllNames), AotPattern, DestroyToken());
    const std::vector<CodeImage> supplements = co_await std::move(readingSupplements);
    auto readingModules =
        ReadImages(std::move(*config->HotfixDllNames), HotfixPattern, DestroyToken());
    const std::vector<CodeImage> modules = co_await std::move(readingModules);
    Supplement(supplements);
    LoadModules(modules);
    m_LoadFinished = true;
}

void GameMode_LoadAssemblies::OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                                       float realElapseSeconds) {
    GameStageBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
    if (std::exchange(m_LoadFinished, false)) {
        Platform::Console::Guard([&] { HandOver(fsm); });
    }
}

void GameMode_LoadAssemblies::HandOver(Procedure::ProcedureOwner& fsm) {
    auto* procedures = _G::GetComponent<ProcedureComponent>();
    if (!procedures) {
        throw FrameworkException("Component 'QL.ProcedureComponent' is not registered.");
    }
    // The game's stages load as soon as they join the machine.
    if (auto* resources = Launch::SystemResourceManager()) {
        resources->HandOver();
    }
    procedures->StartHotfixProcedure();
    Launch::Track("startLoadAssemble");
    if (!ChangeState(fsm, "GameMode_Preload")) {
        throw FrameworkException("Change Procedure Failed. LoadAssembly->Preload");
    }
}

}  // namespace QL::GameModes
