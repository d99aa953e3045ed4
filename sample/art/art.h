#pragma once

#include <string_view>

#include "sample/art/picture.h"
#include "sample/zip_writer.h"

// The sample's pictures and music, drawn and composed here at build time rather than kept as
// files. The same build always makes the same bytes, so that packing again publishes nothing new.
namespace QL::Sample::Art {

/// The sky behind the game's scene, at half the size of the canvas: 540 by 960.
inline constexpr std::string_view BackgroundName = "Art/Background.png";
/// The glowing orb that travels along the scene's path.
inline constexpr std::string_view OrbName = "Art/Orb.png";
/// The frame of the scene's text panel, with see-through glass.
inline constexpr std::string_view PanelName = "Art/Panel.png";
/// The scene's music, a loop that the audio module finds as "Theme".
inline constexpr std::string_view ThemeName = "Audio/BGM/Theme.wav";

[[nodiscard]] Picture Background();
[[nodiscard]] Picture Orb();
[[nodiscard]] Picture Panel();

/// A 16-bit mono WAV file that loops without a seam.
[[nodiscard]] Bytes Theme();

/// All of the above by their asset names, as files.
[[nodiscard]] Files Assets();

}  // namespace QL::Sample::Art
