// The inspecting commands: an archive's directory, single entries, and every data format as JSON.
#include <filesystem>
#include <functional>
#include <iostream>

#include "anim/formats/picture_set.h"
#include "archive_files.h"
#include "commands.h"
#include "data/data_stream.h"
#include "json.h"
#include "levels/layout_properties.h"
#include "levels/layout_stream.h"
#include "levels/level_stream.h"
#include "script/formats/compiled_script.h"
#include "text_lines.h"

namespace {

// Both bounds are inclusive and count the arguments after the command's name; equal bounds demand
// an exact number.
void Need(const TArgs& args, size_t min, size_t max, const char* usage) {
  if (args.size() < min || args.size() > max) throw EGprError(std::string("usage: gpr ") + usage);
}

void Print(const Json& json) { std::cout << json.Dump() << '\n'; }

// A file given as FILE_OR_ARCHIVE: the archive positioned at the entry, or the plain file.
struct TSource {
  // OpenSource fills either this or `plain`, and Stream() relies on one of them being set. The
  // source owns the stream, so it must outlive any reader working on it.
  std::unique_ptr<TGPResource> archive;
  std::unique_ptr<TMemoryStream> plain;
  std::string place;  // where the data comes from, for messages
  TStream& Stream() { return archive ? static_cast<TStream&>(*archive) : *plain; }
  // Runs a reader on the source; its failures name the file, section, entry and offset, and
  // how far into the data the reader came.
  void Read(const std::function<void()>& read) {
    // Distances are counted from where this call begins: a read that starts at 4096 and fails at
    // 4110 reports byte 14.
    const int64_t start = Stream().Position();
    try {
      read();
    } catch (const EGprError&) {
      throw;
    } catch (const std::exception& e) {
      throw EGprError(place + ": " + e.what() + " (at byte " + std::to_string(Stream().Position() - start) +
                      " of the data)");
    }
  }
};

// The file's signature decides how it is opened, not its name. For a plain file the section and
// entry are ignored.
TSource OpenSource(const std::string& path, const std::string& section, const std::string& entry) {
  TSource source;
  if (IsArchiveFile(path)) {
    source.archive = OpenArchive(path);
    LocateEntry(*source.archive, section, entry);
    // Must follow LocateEntry, which moves the position to the entry's offset reported here.
    source.place = Place(path, section, entry, source.archive->Position());
  } else {
    source.plain = std::make_unique<TMemoryStream>(LoadFileBytes(path));
    source.place = Place(path);
  }
  return source;
}

// Descends into the children first, so the nesting of the output follows the panels; a panel
// without children gets an empty array.
Json PanelJson(const THierarchyOfInterface& panel) {
  Json children = Json::MakeArray();
  for (const auto& child : panel.Children) children.Push(PanelJson(child));
  return Json::Object{{"ClassID", panel.ClassID}, {"Text", panel.Text}, {"Children", children}};
}

Json ObjectJson(const TGPGObj_1& obj) {
  Json json = Json::MakeObject();
  for (const auto& field : ObjectFields()) {
    if (!field.Used) continue;
    // Each table row holds a pointer to a member of one of several types. The visit recovers that
    // type, and the matching Json constructor then picks the output form.
    std::visit([&](auto member) { json.Set(field.Name, Json(obj.*member)); }, field.Member);
  }
  return json;
}

// Array order is kept throughout, so a position in the output is the same index in the level's own
// lists. Pairs and elements are written as two-number arrays to keep them short.
Json LevelJson(const TStructureOfLevel_1& level) {
  Json pairs = Json::MakeArray();
  for (const auto& p : level.DifficultyPairs) pairs.Push(Json::Array{p[0], p[1]});
  Json nations = Json::MakeArray();
  for (const auto& nation : level.Nations.Nations) {
    Json objects = Json::MakeArray();
    for (const auto& obj : nation.Objects) objects.Push(ObjectJson(obj));
    nations.Push(Json::Object{{"Id", nation.Id}, {"Objects", objects}});
  }
  Json elements = Json::MakeArray();
  for (const auto& e : level.Elements) elements.Push(Json::Array{e.A, e.B});
  return Json::Object{{"Attribute", level.Attribute},
                      {"DifficultyPairs", pairs},
                      {"PercentA", level.PercentA},
                      {"PercentB", level.PercentB},
                      {"PerDifficulty", level.PerDifficulty},
                      {"Nations", nations},
                      {"LevelName", level.LevelName},
                      {"MusicName", level.MusicName},
                      {"Elements", elements},
                      {"BaseCount", level.BaseCount},
                      {"BatY", level.BatY},
                      {"Nation5Value", level.Nation5Value},
                      {"LevelValueA", level.LevelValueA},
                      {"LevelValueB", level.LevelValueB},
                      {"GaugeMaximum", level.GaugeMaximum}};
}

// What the game takes from a record: each property of the class with the value it applies (a
// value pair only in its place, an event pair by its name wherever it stands), and the pairs it
// drops because they stand elsewhere.
Json ElementJson(const TLayoutElement& element) {
  Json props = Json::MakeObject();
  Json dropped = Json::MakeObject();
  const auto events = element.Events();
  // For a class without a property list both Properties and Dropped stay empty, yet its children
  // are still shown.
  if (const auto* order = LayoutProperties(element.ClassName)) {
    for (size_t i = 0; i < order->size(); ++i) {
      const TLayoutProperty& p = (*order)[i];
      std::string value;
      if (p.Kind == TLayoutKind::lkEvent) {
        // The search runs to the end, so of several events with the same name the last one counts.
        for (const auto& [name, handler] : events)
          if (name == p.Name) value = handler;
      } else if (const std::string* v = element.Value(p.Name)) {
        value = *v;
      }
      // Set even when no value was found, so every property of the class shows up, with an empty
      // string if need be.
      props.Set(std::string(p.Name), value);
    }
    for (size_t i = 0; i < element.Pairs.size(); ++i) {
      const auto& [name, value] = element.Pairs[i];
      // The pairs may outnumber the properties, so the index is checked before it is used. If the
      // order is Left, Top and the pairs are Top=5, Left=3, neither stands in its place and both
      // are listed as dropped.
      const bool inPlace = i < order->size() && (*order)[i].Name == name;
      bool event = false;
      // An event pair is accepted at any position, so it is enough that some event property
      // carries its name.
      for (const TLayoutProperty& p : *order)
        event = event || (p.Name == name && p.Kind == TLayoutKind::lkEvent);
      // Pairs with an empty value are not reported, as they carry nothing that could be lost.
      if (!inPlace && !event && !value.empty()) dropped.Set(name, value);
    }
  }
  Json children = Json::MakeArray();
  for (const auto& child : element.Children) children.Push(ElementJson(child));
  return Json::Object{
      {"Class", element.ClassName}, {"Properties", props}, {"Dropped", dropped}, {"Children", children}};
}

}  // namespace

int CmdLs(const TArgs& args) {
  Need(args, 1, 1, "ls ARCHIVE");
  std::error_code ec;
  // The form taking an error code keeps a failed lookup from throwing a filesystem error past this
  // command's own message.
  if (!std::filesystem::exists(std::filesystem::status(args[0], ec))) {
    // Nothing there: the archive's own status for a file it cannot open, so scripts reading the
    // JSON see the same answer the game would get; the line on standard error says why.
    Print(Json::Object{{"Status", TGPResource::kStatusCannotOpen}, {"sections", Json::MakeObject()}});
    throw EGprError(Place(args[0]) + ": no such file");
  }
  // OpenArchive would raise on an unusable archive; here its Status has to reach the JSON instead.
  auto archive = OpenArchiveFile(args[0]);
  Json sections = Json::MakeObject();
  std::vector<std::string> outside;
  if (archive->Status == TGPResource::kStatusOpen) {
    for (const auto& section : ListArchive(*archive)) {
      Json entries = Json::MakeObject();
      // The JSON shows entry offsets but not the section's own, so a bad section offset is told
      // through this list alone.
      if (!section.InsideFile) outside.push_back(Place(args[0], section.Name, "", section.Offset));
      for (const auto& e : section.Entries) {
        entries.Set(e.Name, e.Offset);
        if (!e.InsideFile) outside.push_back(Place(args[0], section.Name, e.Name, e.Offset));
      }
      sections.Set(section.Name, entries);
    }
  }
  // The whole listing is printed before any complaint, so a script still gets complete JSON when
  // the exit status is 1.
  Print(Json::Object{{"Status", archive->Status}, {"sections", sections}});
  // The archive opens, but what points outside the file cannot be read: said, and exit 1.
  for (const std::string& place : outside)
    std::cerr << "gpr ls: " << EscapedText(place) << ": the offset lies outside the file (" << archive->Size()
              << " bytes)\n";
  return archive->Status == TGPResource::kStatusOpen && outside.empty() ? 0 : 1;
}

int CmdRaw(const TArgs& args) {
  Need(args, 3, 3, "raw ARCHIVE SECTION ENTRY");
  auto archive = OpenArchive(args[0]);
  // The listing is needed for the entry's length, which depends on the offsets of everything else
  // in the archive; LocateEntry would give just its start.
  for (const TArchiveSection& section : ListArchive(*archive)) {
    if (section.Name != args[1]) continue;
    for (const TArchiveEntry& entry : section.Entries) {
      if (entry.Name != args[2]) continue;
      std::vector<uint8_t> bytes;
      WithPlace(Place(args[0], args[1], args[2], entry.Offset), [&] { bytes = EntryBytes(*archive, entry); });
      // The bytes go out exactly as stored, with no line end added, so the output can be
      // redirected to a file.
      std::cout.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
      return 0;
    }
  }
  throw EGprError(Place(args[0], args[1], args[2]) + ": no such entry");
}

int CmdString(const TArgs& args) {
  Need(args, 3, 3, "string ARCHIVE SECTION ENTRY");
  auto archive = OpenArchive(args[0]);
  // Leaves the archive at the entry, which both the place text and the read below depend on.
  LocateEntry(*archive, args[1], args[2]);
  std::string text;
  WithPlace(Place(args[0], args[1], args[2], archive->Position()), [&] { text = ReadLongString(*archive); });
  // Written by length, so zero bytes within the text do not cut it short.
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  return 0;
}

int CmdInt(const TArgs& args) {
  Need(args, 3, 3, "int ARCHIVE SECTION ENTRY");
  auto archive = OpenArchive(args[0]);
  LocateEntry(*archive, args[1], args[2]);
  int32_t value = 0;
  // The four bytes at the entry are read as one number, whatever the entry's real length.
  WithPlace(Place(args[0], args[1], args[2], archive->Position()), [&] { value = archive->ReadI32(); });
  Print(Json(value));
  return 0;
}

int CmdLevel(const TArgs& args) {
  Need(args, 1, 1, "level FILE");
  TSource source = OpenSource(args[0], "Subjects", "Subject");
  TStreamHeader header = MakeStreamHeader();
  std::unique_ptr<TLevelStream> stream;
  // Built inside Read, so a failure while opening names its place. The pointer lets the stream
  // live on after the lambda for loading the levels.
  source.Read([&] { stream = std::make_unique<TLevelStream>(args[0], source.Stream(), header); });
  TLevelStream& levels = *stream;
  // A refused stream shows itself by its Status and not by an exception, so it has to be checked
  // before Game or the levels are used.
  if (levels.Status != TLevelStream::kStatusOpen)
    throw EGprError(source.place + ": level stream refused (wrong signature or version)");
  Json panels = Json::MakeArray();
  for (const auto& panel : levels.Game.Panels) panels.Push(PanelJson(panel));
  const auto& g = levels.Game;
  Json game = Json::Object{{"PictureSetName", g.PictureSetName},
                           {"PanelScripts", g.PanelScripts},
                           {"ViewLeft", g.ViewLeft},
                           {"ViewTop", g.ViewTop},
                           {"FieldWidth", g.FieldWidth},
                           {"FieldHeight", g.FieldHeight},
                           {"Panels", panels}};
  Json list = Json::MakeArray();
  // Each level gets its own guarded read. The JSON is printed after the last one, so one bad level
  // means no output instead of a partial list.
  for (int32_t i = 0; i < levels.LevelCount(); ++i)
    source.Read([&] { list.Push(LevelJson(*levels.LoadLevel(i))); });
  Print(Json::Object{
      {"Version", levels.Version}, {"Game", game}, {"LevelCount", levels.LevelCount()}, {"Levels", list}});
  return 0;
}

int CmdLayout(const TArgs& args) {
  Need(args, 1, 1, "layout FILE_OR_ARCHIVE");
  TSource source = OpenSource(args[0], "Forms", "GPInterface");
  TLayoutFile layout;
  // The layout is assigned inside the guarded read; the conversion to JSON below no longer touches
  // the source.
  source.Read([&] { layout = ReadLayoutStream(args[0], source.Stream()); });
  Json fonts = Json::MakeArray();
  for (const auto& f : layout.Fonts) fonts.Push(f);
  Json elements = Json::MakeArray();
  for (const auto& e : layout.Elements) elements.Push(ElementJson(e));
  Print(Json::Object{{"Version", HeaderVersion(layout.Header)}, {"Fonts", fonts}, {"Elements", elements}});
  return 0;
}

int CmdPixset(const TArgs& args) {
  Need(args, 1, 1, "pixset FILE_OR_ARCHIVE");
  TSource source = OpenSource(args[0], "Strings", "PixSetGP");
  TPictureSet set;
  source.Read([&] { set = ReadPictureSet(source.Stream()); });
  // The grouping is kept: two lists holding a, b and c come out as [["a", "b"], ["c"]].
  Json lists = Json::MakeArray();
  for (const auto& names : set.Lists) {
    Json list = Json::MakeArray();
    for (const auto& n : names) list.Push(n);
    lists.Push(list);
  }
  Print(Json::Object{{"lists", lists}});
  return 0;
}

int CmdScript(const TArgs& args) {
  Need(args, 1, 2, "script FILE_OR_ARCHIVE [ENTRY]");
  // Tested before opening, because an archive needs the entry's name and a plain file does not.
  bool isArchive = IsArchiveFile(args[0]);
  if (isArchive && args.size() < 2)
    throw EGprError(Place(args[0]) + ": name the entry of section \"Code_Unit\"");
  // args[1] is touched for an archive alone, where the check above has made sure it exists; a
  // plain file may come with one argument.
  TSource source = OpenSource(args[0], "Code_Unit", isArchive ? args[1] : "");
  TCompiledScript script;
  source.Read([&] { script = ReadCompiledScript(source.Stream()); });
  Json json = Json::MakeObject();
  // Keys follow the order in which the script's lines are iterated.
  for (const auto& [name, line] : script.Lines) {
    Json words = Json::MakeArray();
    for (int32_t w : line.Words) words.Push(w);
    json.Set(name, words);
  }
  Print(json);
  return 0;
}

int CmdSettings(const TArgs& args) {
  Need(args, 1, 1, "settings ARCHIVE");
  auto archive = OpenArchive(args[0]);
  // The records are optional one by one. A missing one is printed as null, so its key is always
  // there and differs from an empty list.
  TSettingsRecords records;
  WithPlace(Place(args[0], "Cfg"), [&] { records = ReadSettingsRecords(*archive); });
  Json json = Json::MakeObject();
  if (records.GPCfg) {
    const TGPCfg& c = *records.GPCfg;
    // Several keys are not the field names: GlobalOption is printed as MouseCapture,
    // CommandLineFlagsClear as SoundEffects, WaveVolume as SoundVolume and MusicSetting as
    // MusicOn. Scripts see the keys, so a renamed field should leave them alone.
    json.Set("GPCfg", Json::Object{{"KeyboardEnabled", c.KeyboardEnabled},
                                   {"MouseCapture", c.GlobalOption},
                                   {"JoystickEnabled", c.JoystickEnabled},
                                   {"SoundEffects", c.CommandLineFlagsClear},
                                   {"SoundVolume", c.WaveVolume},
                                   {"MusicOn", c.MusicSetting},
                                   {"MusicVolume", c.MusicVolume}});
  } else {
    // nullptr matches the nullptr_t constructor exactly, so this gives a JSON null and not a text
    // built from a null pointer.
    json.Set("GPCfg", nullptr);
  }
  if (records.KeyAssignList) {
    Json keys = Json::MakeArray();
    for (const auto& state : *records.KeyAssignList) keys.Push(Json::Array{state[0], state[1], state[2]});
    json.Set("KeyAssignList", keys);
  } else {
    json.Set("KeyAssignList", nullptr);
  }
  // Shared by the two key tables; it writes into `json` by reference, so the order of the calls is
  // the order of the keys.
  auto change = [&](const char* name, const std::optional<TKeyChange>& table) {
    if (!table) {
      json.Set(name, nullptr);
      return;
    }
    Json list = Json::MakeArray();
    // Json has a constructor for uint8_t, so these come out as numbers and not as characters.
    for (uint8_t v : *table) list.Push(v);
    json.Set(name, list);
  };
  change("KeyChange_Mouse", records.KeyChange_Mouse);
  change("KeyChange_Joystick", records.KeyChange_Joystick);
  // A failed stream does not change the exit status; it is told by this flag beside whatever
  // records were read.
  json.Set("Failed", records.StreamFailed);
  Print(json);
  return 0;
}
