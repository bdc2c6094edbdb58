// Adds the six empty slots of the saved-games archive to a staging folder: a zero game record
// (an unused slot) and a blank preview picture of the size every saved preview has.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "data/bitmap_codec.h"
#include "data/saved_game_sizes.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: save_slots FOLDER\n";
    return 2;
  }
  const fs::path folder = argv[1];
  try {
    fs::create_directories(folder / "Save_User");
    fs::create_directories(folder / "Save_BMP");
    TBitmapImage blank;
    blank.Width = kPreviewWidth;
    blank.Height = kPreviewHeight;
    blank.Pixels.assign(static_cast<size_t>(kPreviewWidth * kPreviewHeight), platform::Rgb565(6, 10, 22));
    WriteFile(folder / "Save_User" / "empty.bin", std::vector<uint8_t>(kGameRecordSize, 0));
    WriteFile(folder / "Save_BMP" / "empty.bmp", EncodeBitmap24(blank));
    std::ofstream manifest(folder / "manifest", std::ios::app);
    manifest << "section Save_User\n";
    for (int n = 1; n <= kSaveSlotCount; ++n) manifest << "  raw Save_" << n << " Save_User/empty.bin\n";
    manifest << "section Save_BMP\n";
    for (int n = 1; n <= kSaveSlotCount; ++n) manifest << "  raw Save_" << n << " Save_BMP/empty.bmp\n";
    if (!manifest) throw std::runtime_error("cannot write the manifest in " + folder.string());
  } catch (const std::exception& e) {
    std::cerr << "save_slots: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
