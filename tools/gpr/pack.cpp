// Archives to and from their readable sources. A source folder holds a manifest that lists the
// sections in order and, inside each, the entries in order with the form each is kept in:
//
//   section Strings
//     strings 409 Strings/409        every "Key = text" line becomes the entry Key_409
//     strings - Strings/common       keys taken as they stand
//     pixset PixSetGP Strings/PixSetGP.txt
//   section Cfg
//     settings Cfg/settings.txt      the settings records
//   section Subjects
//     level Subject Subjects/Subject.txt
//   section Forms
//     layout GPInterface Forms/GPInterface.txt
//   section Code_Unit
//     script Ball Code_Unit/Ball.asm
//   section Classes_Unit
//     component Bat Classes_Unit/Bat.txt   component records in their text form
//   section Default
//     int SizeLevel 10
//   section BMP
//     raw Fon BMP/Fon.bin            bytes as they stand
//
// Unpacking chooses a readable form for an entry only when that form gives back the same bytes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "archive_files.h"
#include "commands.h"
#include "data/byte_stream.h"
#include "data/component_text.h"
#include "data/data_stream.h"
#include "levels/level_stream.h"
#include "source_forms.h"
#include "text_lines.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kManifest = "manifest";
const std::set<std::string> kLanguages = {"407", "409", "419"};
const std::set<std::string> kComponentSections = {
    "Classes_Unit",      "Classes_MapElement", "Cursors",           "Classes_Effects",
    "Classes_Interface", "Classes_Weapons",    "GeneralObject_Unit"};

// ---- files ----

std::string ReadText(const fs::path& path) {
  // Binary mode keeps line ends and other bytes unchanged, which raw entries depend on as they are
  // read through here too. An empty file gives an empty string.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EGprError("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates missing folders first, since section folders do not exist yet when unpacking starts.
// Testing the stream after the write also catches a failed open, because output to an unopened
// file sets the error state.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw EGprError("cannot write " + path.string());
}

// Manifest paths stay inside the source folder.
fs::path SourcePath(const fs::path& dir, const std::string& relative, const TTextLine& line) {
  // An absolute path has to be refused because dir / p would then drop dir altogether. The ".."
  // test looks at whole path components, so a name such as "a..b" is accepted, while "x/../y" is
  // refused even though it would end up inside.
  fs::path p(relative);
  if (p.is_absolute()) SourceError(line, "absolute path \"" + relative + "\"");
  for (const auto& part : p)
    if (part == "..") SourceError(line, "path leaves the source folder: \"" + relative + "\"");
  return dir / p;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Chars(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// Stored form of a text entry, used for "string" and "strings" lines. StringEntry takes the same
// kind of entry apart when unpacking.
std::vector<uint8_t> LongStringBytes(std::string_view text) {
  ByteWriter out;
  out.LongString(text);
  return out.Take();
}

// ---- settings records as text ----

std::string SettingsToText(const TSettingsValues& v) {
  // Some names in the text differ from the fields behind them: MouseCapture is GlobalOption,
  // SoundEffects is CommandLineFlagsClear and MusicOn is MusicSetting. SettingsFromText repeats
  // the same mapping, so a change here needs one there.
  std::ostringstream out;
  const TGPCfg& c = v.GPCfg;
  out << "# Settings records: general settings, three keys per input state, joystick mapping.\n"
      << "KeyboardEnabled = " << int{c.KeyboardEnabled} << '\n'
      << "MouseCapture = " << int{c.GlobalOption} << '\n'
      << "JoystickEnabled = " << int{c.JoystickEnabled} << '\n'
      << "SoundEffects = " << int{c.CommandLineFlagsClear} << '\n'
      << "SoundVolume = " << c.WaveVolume << '\n'
      << "MusicOn = " << int{c.MusicSetting} << '\n'
      << "MusicVolume = " << c.MusicVolume << '\n';
  for (int i = 0; i < kInputStates; ++i) {
    const auto& k = v.KeyAssignList[static_cast<size_t>(i)];
    out << "Key " << i << " = " << k[0] << ' ' << k[1] << ' ' << k[2] << '\n';
  }
  out << "Joystick =";
  for (uint8_t b : v.KeyChange_Joystick) out << ' ' << int{b};
  out << '\n';
  return out.str();
}

TSettingsValues SettingsFromText(std::string_view text) {
  TSettingsValues v;
  TGPCfg& c = v.GPCfg;
  for (const auto& line : SplitSource(text)) {
    std::string name, value;
    if (!SplitPair(line.Text, name, value)) SourceError(line, "expected \"Name = value\"");
    auto t = Tokens(value);
    auto byte = [&] { return static_cast<uint8_t>(ParseInt(value, line)); };
    if (name == "KeyboardEnabled")
      c.KeyboardEnabled = byte();
    else if (name == "MouseCapture")
      c.GlobalOption = byte();
    else if (name == "JoystickEnabled")
      c.JoystickEnabled = byte();
    else if (name == "SoundEffects")
      c.CommandLineFlagsClear = byte();
    else if (name == "SoundVolume")
      c.WaveVolume = ParseInt(value, line);
    else if (name == "MusicOn")
      c.MusicSetting = byte();
    else if (name == "MusicVolume")
      c.MusicVolume = ParseInt(value, line);
    else if (name.rfind("Key ", 0) == 0) {
      int32_t state = ParseInt(name.substr(4), line);
      if (state < 0 || state >= kInputStates || t.size() != kKeysPerState)
        SourceError(line, "expected \"Key 0..35 = a b c\"");
      for (size_t k = 0; k < t.size(); ++k)
        v.KeyAssignList[static_cast<size_t>(state)][k] = ParseInt(t[k], line);
    } else if (name == "Joystick") {
      if (t.size() != static_cast<size_t>(kInputStates)) SourceError(line, "Joystick needs 36 values");
      for (size_t k = 0; k < t.size(); ++k)
        v.KeyChange_Joystick[k] = static_cast<uint8_t>(ParseInt(t[k], line));
    } else {
      SourceError(line, "unknown setting \"" + name + "\"");
    }
  }
  return v;
}

// The order matters twice: a section must begin with these names in this order, and DecodeSettings
// picks its records by position, 1, 2 and 4.
const std::vector<std::string> kSettingsEntries = {"DataStream", "GPCfg", "KeyAssignList", "KeyChange_Mouse",
                                                   "KeyChange_Joystick"};

// The settings records of a "Cfg" section, when its first entries are exactly what the writer
// lays out for them.
bool DecodeSettings(TGPResource& archive, const TArchiveSection& section, TSettingsValues& v) {
  if (section.Entries.size() < kSettingsEntries.size()) return false;
  for (size_t i = 0; i < kSettingsEntries.size(); ++i)
    if (section.Entries[i].Name != kSettingsEntries[i]) return false;
  std::vector<std::vector<uint8_t>> bytes;
  for (size_t i = 0; i < kSettingsEntries.size(); ++i)
    bytes.push_back(EntryBytes(archive, section.Entries[i]));
  auto data = [&](size_t i, size_t size) -> const uint8_t* {
    const auto& b = bytes[i];
    return b.size() == TRecordHeader::kSize + size ? b.data() + TRecordHeader::kSize : nullptr;
  };
  const uint8_t* cfg = data(1, TGPCfg::kSize);
  const uint8_t* keys = data(2, kInputStates * kKeysPerState * 4);
  const uint8_t* joystick = data(4, kInputStates);
  if (!cfg || !keys || !joystick) return false;
  v.GPCfg = TGPCfg::Decode(cfg);
  ByteReader k(keys, kInputStates * kKeysPerState * 4);
  for (auto& state : v.KeyAssignList)
    for (auto& key : state) key = k.I32();
  std::copy(joystick, joystick + kInputStates, v.KeyChange_Joystick.begin());
  TArchiveWriter check;
  AddSettingsSection(check, v);
  const auto& written = check.Sections().front().entries;
  for (size_t i = 0; i < written.size(); ++i)
    if (written[i].bytes != bytes[i]) return false;
  return true;
}

// ---- packing ----

struct TLevelPlace {
  std::string section, entry, text;
};

// The text of a source file the manifest line names; a file that cannot be read is the line's
// fault.
std::string ReadSource(const fs::path& dir, const std::string& relative, const TTextLine& line) {
  const fs::path path = SourcePath(dir, relative, line);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) SourceError(line, "cannot read \"" + relative + "\"");
  return ReadText(path);
}

// One manifest entry into the writer. A failure names the manifest line, or the source file and
// its line.
void PackEntry(const fs::path& dir, const TTextLine& line, const std::string& section, TArchiveWriter& writer,
               std::vector<TLevelPlace>& levels) {
  auto t = Tokens(line.Text);
  const std::string& kind = t[0];
  auto need = [&](size_t n) {
    if (t.size() != n) SourceError(line, "\"" + kind + "\" takes " + std::to_string(n - 1) + " values");
  };
  if (kind == "settings") {
    need(2);
    TArchiveWriter settings;
    AddSettingsSection(settings, SettingsFromText(ReadSource(dir, t[1], line)));
    for (auto& e : settings.Sections().front().entries) writer.AddEntry(section, e.name, e.bytes);
    return;
  }
  if (kind == "strings") {
    need(3);
    std::string suffix = t[1] == "-" ? "" : "_" + t[1];
    for (const auto& s : SplitSource(ReadSource(dir, t[2], line))) {
      std::string key, value;
      if (!SplitPair(s.Text, key, value))
        throw EGprError(t[2] + ": line " + std::to_string(s.Number) + ": expected \"Key = text\"");
      writer.AddEntry(section, key + suffix, LongStringBytes(value));
    }
    return;
  }
  if (kind == "int") {
    need(3);
    ByteWriter out;
    out.I32(ParseInt(t[2], line));
    writer.AddEntry(section, Unescape(t[1]), out.Take());
    return;
  }
  need(3);
  if (kind != "raw" && kind != "string" && kind != "pixset" && kind != "layout" && kind != "script" &&
      kind != "component" && kind != "level")
    SourceError(line, "unknown entry kind \"" + kind + "\"");
  std::string entry = Unescape(t[1]);
  std::string text = ReadSource(dir, t[2], line);
  try {
    if (kind == "raw")
      writer.AddEntry(section, entry, Bytes(text));
    else if (kind == "string")
      writer.AddEntry(section, entry, LongStringBytes(text));
    else if (kind == "pixset")
      writer.AddEntry(section, entry, PixsetFromText(text));
    else if (kind == "layout")
      writer.AddEntry(section, entry, LayoutFromText(text));
    else if (kind == "script")
      writer.AddEntry(section, entry, ScriptFromText(text));
    else if (kind == "component")
      writer.AddEntry(section, entry, WriteComponentRecords(ComponentRecordsFromText(text)));
    else {
      writer.AddEntry(section, entry, LevelFromText(text, 0));
      levels.push_back({section, entry, text});
    }
  } catch (const EGprError& e) {
    throw EGprError(t[2] + ": " + e.what());
  }
}

// A folder packed into an archive. With `errors`, a failing entry is noted there ("FILE: line N:
// what", the manifest's lines named "manifest") and the rest is packed all the same, so that one
// run shows every fault; without, the first failure is raised.
std::vector<uint8_t> PackFolder(const fs::path& dir, std::vector<std::string>* errors = nullptr) {
  auto lines = SplitSource(ReadText(dir / kManifest));
  TArchiveWriter writer;
  std::vector<TLevelPlace> levels;
  const auto attempt = [&](auto&& pack) {
    if (errors == nullptr) return pack();
    try {
      pack();
    } catch (const std::exception& e) {
      const std::string what = e.what();
      errors->push_back(what.starts_with("line ") ? std::string(kManifest) + ": " + what : what);
    }
  };
  for (size_t at = 0; at < lines.size();) {
    const TTextLine& line = lines[at++];
    auto t = Tokens(line.Text);
    if (line.Indent != 0 || t.size() != 2 || t[0] != "section") {
      attempt([&] { SourceError(line, "expected \"section Name\""); });
      continue;
    }
    const std::string section = Unescape(t[1]);
    writer.AddSection(section);
    while (at < lines.size() && lines[at].Indent > 0) {
      const TTextLine& entry = lines[at++];
      attempt([&] { PackEntry(dir, entry, section, writer, levels); });
    }
  }
  if (levels.empty()) return writer.Build();
  // Level tables hold absolute offsets: lay the archive out once to learn where each level
  // stream lands, then write the streams for that place (their size does not change).
  auto bytes = writer.Build();
  auto archive = ArchiveOver(bytes, "pack");
  for (const auto& level : levels) {
    int64_t offset = archive->GetSection(level.section)->OffsetOf(level.entry);
    writer.AddEntry(level.section, level.entry, LevelFromText(level.text, offset));
  }
  return writer.Build();
}

// ---- unpacking ----

std::string SafeName(const std::string& name) {
  std::string out;
  for (char c : name)
    out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.') ? c : '_';
  if (out.empty() || out[0] == '.') out.insert(0, "_");
  return out;
}

class TUnpacker {
 public:
  TUnpacker(TGPResource& archive, fs::path dir) : archive_(archive), dir_(std::move(dir)) {}

  void Section(const TArchiveSection& section) {
    manifest_ << "section " << Escape(section.Name, true) << '\n';
    size_t first = 0;
    TSettingsValues settings;
    if (section.Name == "Cfg" && DecodeSettings(archive_, section, settings)) {
      std::string file = NewFile(section.Name, "settings", ".txt");
      Write(file, SettingsToText(settings));
      manifest_ << "  settings " << file << '\n';
      first = kSettingsEntries.size();
    }
    for (size_t i = first; i < section.Entries.size(); ++i) {
      const TArchiveEntry& entry = section.Entries[i];
      WithPlace(Place(archive_.FileName, section.Name, entry.Name, entry.Offset),
                [&] { Entry(section, entry); });
    }
    for (const auto& [file, text] : strings_) Write(file, text);
    strings_.clear();
  }

  void Finish() { Write(kManifest, manifest_.str()); }

 private:
  void Entry(const TArchiveSection& section, const TArchiveEntry& view) {
    // One entry's bytes at a time, read where they lie: entries of a hostile archive may all
    // share one range, and no entry runs past the end of the file.
    const std::vector<uint8_t> bytes = EntryBytes(archive_, view);
    const std::string entry = Escape(view.Name, true);
    const std::string& s = section.Name;
    if (s == "Strings" && view.Name != "PixSetGP" && StringEntry(section, view, bytes)) return;
    if (s == "Default" && bytes.size() == 4) {
      manifest_ << "  int " << entry << ' ' << ByteReader(bytes).I32() << '\n';
      return;
    }
    struct TForm {
      const char* kind;
      const char* extension;
      std::function<std::string()> toText;
      std::function<std::vector<uint8_t>(const std::string&)> fromText;
    };
    std::vector<TForm> forms;
    if (s == "Strings" && view.Name == "PixSetGP")
      forms.push_back({"pixset", ".txt", [&] { return PixsetToText(bytes); }, PixsetFromText});
    if (s == "Subjects")
      forms.push_back({"level", ".txt", [&] { return LevelToText(bytes, view.Offset); },
                       [&](const std::string& t) { return LevelFromText(t, view.Offset); }});
    if (s == "Forms")
      forms.push_back({"layout", ".txt", [&] { return LayoutToText(bytes); }, LayoutFromText});
    if (kComponentSections.count(s))
      forms.push_back(
          {"component", ".txt", [&] { return ComponentRecordsToText(ReadComponentRecords(bytes)); },
           [](const std::string& t) { return WriteComponentRecords(ComponentRecordsFromText(t)); }});
    if (s == "Code_Unit")
      forms.push_back({"script", ".asm", [&] { return ScriptToText(bytes); }, ScriptFromText});
    for (const auto& form : forms) {
      try {
        std::string text = form.toText();
        if (form.fromText(text) != bytes) continue;
        std::string file = NewFile(s, view.Name, form.extension);
        Write(file, text);
        manifest_ << "  " << form.kind << ' ' << entry << ' ' << file << '\n';
        return;
      } catch (const std::exception&) {
        // Not readable in this form: kept as raw bytes below.
      }
    }
    std::string file = NewFile(s, view.Name, ".bin");
    Write(file, Chars(bytes));
    manifest_ << "  raw " << entry << ' ' << file << '\n';
  }

  // A text entry of the "Strings" section goes to its language's file when its key and text
  // fit a "Key = text" line.
  bool StringEntry(const TArchiveSection& section, const TArchiveEntry& e,
                   const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 4) return false;
    ByteReader in(bytes);
    int32_t length = in.I32();
    if (length < 0 || static_cast<size_t>(length) != bytes.size() - 4) return false;
    std::string text(bytes.begin() + 4, bytes.end());
    std::string key = e.Name, language = "-";
    if (key.size() > 4 && key[key.size() - 4] == '_' && kLanguages.count(key.substr(key.size() - 3))) {
      language = key.substr(key.size() - 3);
      key.resize(key.size() - 4);
    }
    if (key.empty() || key.find(" = ") != std::string::npos || key.front() == '#' || key.front() == ' ' ||
        key.find_first_of("\r\n") != std::string::npos || key.back() == ' ' ||
        key.find(" =") == key.size() - 2)
      return false;
    auto [it, added] = languageFiles_.try_emplace(language, "");
    if (added) {
      it->second = NewFile(section.Name, language == "-" ? "common" : language, "");
      manifest_ << "  strings " << language << ' ' << it->second << '\n';
    }
    strings_[it->second] += key + " = " + Escape(text) + "\n";
    return true;
  }

  // A name of its own for each file: the next number for a name is remembered, so a thousand
  // entries of one name cost a thousand tries, not half a million.
  std::string NewFile(const std::string& section, const std::string& name, const std::string& extension) {
    const std::string base = SafeName(section) + "/" + SafeName(name);
    std::string file = base + extension;
    int& next = nextNumber_[file];
    if (next == 0) next = 2;
    while (!used_.insert(file).second) file = base + "_" + std::to_string(next++) + extension;
    return file;
  }

  void Write(const std::string& file, const std::string& text) { WriteText(dir_ / file, text); }

  TGPResource& archive_;
  fs::path dir_;
  std::ostringstream manifest_;
  std::set<std::string> used_;
  std::unordered_map<std::string, int> nextNumber_;
  // Language to file path; "-" stands for keys without a language ending.
  std::map<std::string, std::string> languageFiles_;
  // File path to the text gathered so far, written and emptied at the end of Section.
  std::map<std::string, std::string> strings_;
};

// True when the file holds exactly `bytes`, compared a piece at a time.
bool FileHolds(const std::string& path, const std::vector<uint8_t>& bytes) {
  TFileStream file(path, fmOpenReadShared);
  if (file.Size() != static_cast<int64_t>(bytes.size())) return false;
  std::vector<uint8_t> piece(1 << 16);
  for (size_t at = 0; at < bytes.size();) {
    const size_t n = file.Read(piece.data(), std::min(piece.size(), bytes.size() - at));
    if (n == 0 || !std::equal(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at)))
      return false;
    at += n;
  }
  return true;
}

}  // namespace

// The whole archive is built in memory before WriteWholeFile is called, so an error in the sources
// leaves an existing OUT as it was.
int CmdPack(const TArgs& args) {
  if (args.size() != 2) throw EGprError("usage: gpr pack SOURCE_DIR OUT");
  WriteWholeFile(args[1], PackFolder(args[0]));
  return 0;
}

int CmdCheck(const TArgs& args) {
  if (args.size() != 1) throw EGprError("usage: gpr check SOURCE_DIR");
  const fs::path dir = args[0];
  std::vector<std::string> errors;
  const std::vector<uint8_t> bytes = PackFolder(dir, &errors);
  // A subject's tuning values name its last level: the level check and the game's end rely on it.
  if (errors.empty()) {
    auto archive = ArchiveOver(bytes, dir.string());
    if (archive->Locate("Subjects", "Subject") && archive->Locate("Default", "TLC")) {
      const int32_t last = archive->ReadInteger("Default", "TLC");
      archive->Locate("Subjects", "Subject");
      TStreamHeader header = MakeStreamHeader(kLevelStreamVersion);
      const int32_t count = TLevelStream("Subject", *archive, header).LevelCount();
      if (last != count - 1)
        errors.push_back(std::string(kManifest) + ": TLC is " + std::to_string(last) +
                         ", but the last of the " + std::to_string(count) + " levels is " +
                         std::to_string(count - 1));
    }
  }
  for (const std::string& e : errors) std::cout << EscapedText((dir / "").string()) << EscapedText(e) << '\n';
  return errors.empty() ? 0 : 1;
}

int CmdUnpack(const TArgs& args) {
  if (args.size() != 2) throw EGprError("usage: gpr unpack ARCHIVE OUT_DIR");
  auto archive = OpenArchive(args[0]);
  // What points outside the file cannot be unpacked: refused before anything is written.
  const std::vector<TArchiveSection> sections = ListArchive(*archive);
  for (const auto& section : sections) {
    if (!section.InsideFile)
      throw EGprError(Place(args[0], section.Name, "", section.Offset) +
                      ": the offset lies outside the file (" + std::to_string(archive->Size()) + " bytes)");
    for (const auto& e : section.Entries)
      if (!e.InsideFile)
        throw EGprError(Place(args[0], section.Name, e.Name, e.Offset) +
                        ": the offset lies outside the file (" + std::to_string(archive->Size()) + " bytes)");
  }
  // Entries lie back to back, each running up to the next thing stored; entries of a hostile
  // directory may all share one range, and would write it once for each of them.
  int64_t entryBytes = 0;
  for (const auto& section : sections)
    for (const auto& e : section.Entries) entryBytes += e.Length;
  if (entryBytes > archive->Size())
    throw EGprError(Place(args[0]) + ": the entries overlap (" + std::to_string(entryBytes) +
                    " bytes of entries in a file of " + std::to_string(archive->Size()) +
                    " bytes); nothing was unpacked");
  TUnpacker unpacker(*archive, args[1]);
  for (const auto& section : sections) unpacker.Section(section);
  unpacker.Finish();
  if (!FileHolds(args[0], PackFolder(args[1])))
    std::cerr << "gpr unpack: note: " << EscapedText(args[0])
              << " is not laid out the way gpr packs, so packing the sources gives other bytes\n";
  return 0;
}
