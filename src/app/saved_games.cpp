/*
 * Keeps games in the numbered slots of one archive, each slot being a record in one section and a
 * small picture in another under the same entry name. SaveGame gathers the state of the running
 * game and a picture of the field and writes both. LoadGame reads a slot back, checks it and its
 * subject, and only then ends the running game and builds the saved one. A slot that fails a check
 * reads as unused instead of raising an error.
 */
#include "app/saved_games.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/game_session.h"
#include "app/subject_check.h"
#include "data/archive_update.h"
#include "data/resource_archive.h"
#include "data/utilities.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "platform/display.h"
#include "platform/surface.h"
#include "platform/sys/paths.h"

namespace {

// The saved-games archive's file name, kept enciphered.
constexpr const char* kSavesArchive = "29A1E8A6D596E9D8A0";
constexpr const char* kRecordSection = "Save_User";
constexpr const char* kPictureSection = "Save_BMP";
constexpr int32_t kHighestRank = 19;
constexpr int32_t kHighestMarker = 10;

std::string EntryName(int32_t slot) { return "Save_" + std::to_string(slot); }

bool ValidSlot(int32_t slot) { return slot >= 1 && slot <= kSaveSlotCount; }

bool KnownMarkers(const std::array<uint8_t, TGameRecord::kTextSize>& list) {
  return std::all_of(list.begin(), list.end(),
                     [](uint8_t m) { return m <= kHighestMarker || m == TGameRecord::kUnusedMarker; });
}

// A name that stays inside its folder: no separators, not "." or "..".
bool PlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

}  // namespace

std::string SavesArchivePath(const std::string& resourceFolder) {
  return platform::UserDataFile(DecipherString(kSavesArchive), resourceFolder);
}

// Only the last character counts, so a name ending in 3 gives slot 3, and 0 means no slot. This
// works while kSaveSlotCount stays below 10.
int32_t SlotOfName(std::string_view elementName) {
  if (elementName.empty()) return 0;
  const char last = elementName.back();
  return last >= '1' && last <= '0' + kSaveSlotCount ? last - '0' : 0;
}

// The gate between bytes from the disk and the game: what passes here is used by LoadGame without
// further range checks. LevelNumber counts from 1, because LoadGame subtracts 1 from it, and
// SubjectFile must be a bare name, since it is looked up in the resource folder.
bool IsLoadableRecord(const TGameRecord& r) {
  return r.Alive && r.LevelNumber >= 1 && r.Lives >= 1 && r.Score >= 0 && r.Difficulty >= 1 &&
         r.Difficulty <= 3 && r.Rank >= 1 && r.Rank <= kHighestRank && KnownMarkers(r.MedalList) &&
         KnownMarkers(r.PrizeList) && PlainFileName(r.SubjectFile);
}

TSaveSlot ReadSaveSlot(const std::string& archivePath, int32_t slot) {
  TSaveSlot result;
  result.Number = slot;
  if (!ValidSlot(slot)) return result;
  TGPResource archive(archivePath, fmOpenReadShared);
  if (archive.Status != TGPResource::kStatusOpen) return result;
  try {
    std::array<uint8_t, TGameRecord::kSize> bytes{};
    if (!archive.ReadSaveRecord(kRecordSection, EntryName(slot), bytes.data())) return result;
    TGameRecord record = TGameRecord::Unpack(bytes);
    if (!IsLoadableRecord(record)) return result;
    std::unique_ptr<TBitmapImage> picture;
    if (!archive.ReadBitmap(kPictureSection, EntryName(slot), picture) || !picture || picture->Width <= 0)
      return result;
    // Filled in only after both the record and the picture were read, with Used set last, so an
    // exception on the way leaves the slot unused.
    result.Record = std::move(record);
    result.Preview = std::move(*picture);
    result.Used = true;
  } catch (const std::exception&) {
    // A record or picture that runs past the end of the archive: the slot is empty.
  }
  return result;
}

// Unused slots stay in the list, so slot n is found at index n - 1.
std::vector<TSaveSlot> ReadSaveSlots(const std::string& archivePath) {
  std::vector<TSaveSlot> slots;
  for (int32_t n = 1; n <= kSaveSlotCount; ++n) slots.push_back(ReadSaveSlot(archivePath, n));
  return slots;
}

namespace {

// Box filter from any picture size to the preview size.
template <typename PixelAt>
TBitmapImage Shrink(int32_t width, int32_t height, PixelAt pixelAt) {
  TBitmapImage out;
  out.Width = kPreviewWidth;
  out.Height = kPreviewHeight;
  out.Pixels.assign(static_cast<size_t>(kPreviewWidth * kPreviewHeight), 0);
  // An empty source gives an all-black picture of full preview size, which CapturePlayFieldPreview
  // relies on when there is no display.
  if (width <= 0 || height <= 0) return out;
  for (int32_t y = 0; y < kPreviewHeight; ++y) {
    // The source rows behind one preview row, at least one, so a source smaller than the preview
    // repeats its rows. With a source of 250 rows and a preview of 100, row 1 would cover 250 /
    // 100 = 2 up to 500 / 100 = 5, that is rows 2 to 4.
    const int32_t y0 = y * height / kPreviewHeight, y1 = std::max(y0 + 1, (y + 1) * height / kPreviewHeight);
    for (int32_t x = 0; x < kPreviewWidth; ++x) {
      const int32_t x0 = x * width / kPreviewWidth, x1 = std::max(x0 + 1, (x + 1) * width / kPreviewWidth);
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (int32_t sy = y0; sy < y1 && sy < height; ++sy)
        for (int32_t sx = x0; sx < x1 && sx < width; ++sx) {
          const uint16_t p = pixelAt(sx, sy);
          r += (p >> 11) & 31;
          g += (p >> 5) & 63;
          b += p & 31;
          ++n;
        }
      if (n == 0) continue;
      // The 5, 6 and 5 bit channels are averaged apart, since a sum of whole pixels would carry
      // from one colour into the next. Adding n / 2 rounds to the nearest: 7 over 2 pixels gives
      // (7 + 1) / 2 = 4.
      out.Pixels[static_cast<size_t>(y * kPreviewWidth + x)] =
          static_cast<uint16_t>((((r + n / 2) / n) << 11) | (((g + n / 2) / n) << 5) | ((b + n / 2) / n));
    }
  }
  return out;
}

TBitmapImage FitPreview(const TBitmapImage& image) {
  if (image.Width == kPreviewWidth && image.Height == kPreviewHeight) return image;
  return Shrink(image.Width, image.Height, [&](int32_t x, int32_t y) { return image.Pixel(x, y); });
}

bool WriteSlotInto(TGPResource& archive, int32_t slot, const std::array<uint8_t, TGameRecord::kSize>& record,
                   const std::vector<uint8_t>& picture) {
  // The picture is written only if the record went in, and a failure of either makes the whole
  // update report false.
  return archive.WriteRecord(kRecordSection, EntryName(slot), record.data(), record.size()) &&
         archive.WriteRecord(kPictureSection, EntryName(slot), picture.data(), picture.size());
}

}  // namespace

bool WriteSaveSlot(const std::string& archivePath, int32_t slot, const TGameRecord& record,
                   const TBitmapImage& preview, const std::string& shippedArchive) {
  if (!ValidSlot(slot)) return false;
  const auto recordBytes = record.Pack();
  const std::vector<uint8_t> pictureBytes = EncodeBitmap24(FitPreview(preview));
  const auto write = [&](TGPResource& archive) {
    return WriteSlotInto(archive, slot, recordBytes, pictureBytes);
  };
  if (UpdateArchiveFile(archivePath, write)) return true;
  // A user archive that no longer opens would refuse every save: it gives way to the shipped,
  // empty one (the other slots were unreadable anyway).
  if (shippedArchive.empty() || shippedArchive == archivePath) return false;
  // An archive that still opens failed for some other reason. It is left alone, because copying
  // the shipped one over it would wipe the other slots.
  if (TGPResource(archivePath, fmOpenReadShared).Status == TGPResource::kStatusOpen) return false;
  try {
    const std::vector<uint8_t> shipped = ReadWholeFile(shippedArchive);
    if (!platform::WriteFileDurably(archivePath, shipped.data(), shipped.size())) return false;
  } catch (const std::exception&) {
    return false;
  }
  // One more try on the fresh copy; its result is final.
  return UpdateArchiveFile(archivePath, write);
}

TBitmapImage ShrinkToPreview(const platform::Surface& surface) {
  return Shrink(surface.Width(), surface.Height(), [&](int32_t x, int32_t y) { return surface.Row(y)[x]; });
}

TBitmapImage CapturePlayFieldPreview(TGPKernel& kernel) {
  if (kernel.Display == nullptr) return Shrink(0, 0, [](int32_t, int32_t) { return uint16_t{0}; });
  platform::Surface& surface = kernel.Display->GetSurface();
  // Whatever the drawing of the frames is limited to, the preview is the whole field.
  const TRect clip = surface.Clip();
  surface.ResetClip();
  surface.Fill(0);
  // Every nation, whatever the condition: under a screen the kernel itself draws fewer.
  if (kernel.Map) kernel.Map->Draw();
  for (int32_t i = 0; i < kernel.Nations.Count(); ++i) kernel.Nations.Items(i)->Draw();
  if (kernel.GameInterfaces)
    for (TGPStructure* gauge : *kernel.GameInterfaces) gauge->Draw();
  // The surface now holds the preview's drawing in place of the last frame, hence the call to
  // Invalidate.
  kernel.Invalidate();
  TBitmapImage preview = ShrinkToPreview(surface);
  surface.SetClip(clip);
  return preview;
}

std::string WritePreviewFile(const TSaveSlot& slot) {
  if (!slot.Used) return "";
  // The title comes from the archive: only letters, digits, "-" and "_" reach the file name.
  std::string title = slot.Record.SubjectTitle;
  for (char& c : title)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  const std::string folder = platform::UserDataFolder();
  if (folder.empty()) return "";
  const std::string path =
      platform::JoinPath(folder, "Save_" + std::to_string(slot.Number) + "_" + title + ".BMP");
  const std::vector<uint8_t> bytes = EncodeBitmap24(slot.Preview);
  return platform::WriteFileDurably(path, bytes.data(), bytes.size()) ? path : "";
}

bool SaveGame(TGameSession& session, int32_t slot) {
  TGPKernel& kernel = session.Kernel;
  if (!ValidSlot(slot) || !kernel.LevelStream) return false;
  // The record has to take in the present state before it is packed further down, or the slot
  // would get old values.
  CaptureGameState(session.Record);
  const TBitmapImage preview = CapturePlayFieldPreview(kernel);
  const std::string shipped =
      platform::FindFileIgnoringCase(session.ResourceFolder, DecipherString(kSavesArchive));
  return WriteSaveSlot(SavesArchivePath(session.ResourceFolder), slot, session.Record, preview, shipped);
}

TLoadResult LoadGame(TGameSession& session, int32_t slot) {
  TLoadResult result;
  const TSaveSlot saved = ReadSaveSlot(SavesArchivePath(session.ResourceFolder), slot);
  if (!saved.Used) return result;
  const std::string subject =
      platform::FindFileIgnoringCase(session.ResourceFolder, saved.Record.SubjectFile);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(subject, ec)) {
    result.Result = TLoadResult::SubjectMissing;
    result.SubjectFile = saved.Record.SubjectFile;
    return result;
  }
  // Up to here nothing of the running game has been touched, so a missing or refused subject
  // leaves it as it was. From EndGames on there is no way back, even if CreateGames brings up no
  // level.
  if (RefuseDamagedSubject(subject, session.Host)) return result;
  TGPKernel& kernel = session.Kernel;
  // The running game, if any, is thrown away.
  kernel.EndGames();
  if (kernel.LevelResource || kernel.LevelStream) session.DestroyGames();
  kernel.HideInterface("Load_Games");
  session.BeginPlay();
  // The side panels, built while the game is set up, name the player of the saved game.
  session.Record.PlayerName = saved.Record.PlayerName;
  session.CreateGames(subject);
  if (!kernel.LevelStream) return result;
  // SelectedSubject is a pointer of this session, so it is carried across the assignment that
  // replaces the whole record.
  const void* selected = session.Record.SelectedSubject;
  session.Record = saved.Record;
  session.Record.SelectedSubject = selected;
  RestoreGameState(session.Record);
  ApplyDifficultySpeedCaps(static_cast<int32_t>(saved.Record.Difficulty));
  // The record counts levels from 1 and StartLevel from 0, so a saved 3 starts level 2.
  session.StartLevel(saved.Record.LevelNumber - 1, false);
  result.Result = TLoadResult::Loaded;
  return result;
}
