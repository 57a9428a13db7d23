#pragma once
// The deployment's pictures, drawn with cairo: the window icon
// (app_icon.ico, a Windows icon with 16, 32, 48 and 256 pixel images), the
// window's header band (velmora_header.png) and the crest of the letterheads
// (kolvara_logo.png).
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::sample {

// Writes the three files into `dir`; returns their names.
std::vector<std::string> write_assets(const std::filesystem::path& dir);

// The bytes of a Windows icon file holding the icon drawn at these sizes
// (256 as a PNG image, the smaller ones as 32-bit bitmaps with their mask).
std::string icon_file(const std::vector<int>& sizes);

}  // namespace corvane::sample
