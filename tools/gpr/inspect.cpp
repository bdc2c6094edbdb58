// The inspecting commands: an archive's directory, single entries, and every data format as JSON.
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

namespace {

void Need(const TArgs& args, size_t min, size_t max, const char* usage) {
  if (args.size() < min || args.size() > max) throw EGprError(std::string("usage: gpr ") + usage);
}

void Print(const Json& json) { std::cout << json.Dump() << '\n'; }

// A file given as FILE_OR_ARCHIVE: the archive positioned at the entry, or the plain file.
struct TSource {
  std::unique_ptr<TGPResource> archive;
  std::unique_ptr<TMemoryStream> plain;
  TStream& Stream() { return archive ? static_cast<TStream&>(*archive) : *plain; }
};

TSource OpenSource(const std::string& path, const std::string& section, const std::string& entry) {
  TSource source;
  auto bytes = LoadFileBytes(path);
  if (HasArchiveSignature(bytes)) {
    source.archive = ArchiveOver(std::move(bytes), path);
    if (source.archive->Status != 0)
      throw EGprError(path + ": not a usable archive (Status " + std::to_string(source.archive->Status) + ")");
    LocateEntry(*source.archive, section, entry);
  } else {
    source.plain = std::make_unique<TMemoryStream>(std::move(bytes));
  }
  return source;
}

Json PanelJson(const THierarchyOfInterface& panel) {
  Json children = Json::MakeArray();
  for (const auto& child : panel.Children) children.Push(PanelJson(child));
  return Json::Object{{"ClassID", panel.ClassID}, {"Text", panel.Text}, {"Children", children}};
}

Json ObjectJson(const TGPGObj_1& obj) {
  Json json = Json::MakeObject();
  for (const auto& field : ObjectFields()) {
    if (!field.Used) continue;
    std::visit([&](auto member) { json.Set(field.Name, Json(obj.*member)); }, field.Member);
  }
  return json;
}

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
  return Json::Object{
      {"Attribute", level.Attribute},   {"DifficultyPairs", pairs},
      {"PercentA", level.PercentA},     {"PercentB", level.PercentB},
      {"PerDifficulty", level.PerDifficulty}, {"Nations", nations},
      {"LevelName", level.LevelName},   {"MusicName", level.MusicName},
      {"Elements", elements},           {"BaseCount", level.BaseCount},
      {"BatY", level.BatY},             {"Nation5Value", level.Nation5Value},
      {"LevelValueA", level.LevelValueA}, {"LevelValueB", level.LevelValueB},
      {"GaugeMaximum", level.GaugeMaximum}};
}

// What the game takes from a record: each property of the class with the value it applies (a
// value pair only in its place, an event pair by its name wherever it stands), and the pairs it
// drops because they stand elsewhere.
Json ElementJson(const TLayoutElement& element) {
  Json props = Json::MakeObject();
  Json dropped = Json::MakeObject();
  const auto events = element.Events();
  if (const auto* order = LayoutProperties(element.ClassName)) {
    for (size_t i = 0; i < order->size(); ++i) {
      const TLayoutProperty& p = (*order)[i];
      std::string value;
      if (p.Kind == TLayoutKind::lkEvent) {
        for (const auto& [name, handler] : events)
          if (name == p.Name) value = handler;
      } else if (const std::string* v = element.Value(p.Name)) {
        value = *v;
      }
      props.Set(std::string(p.Name), value);
    }
    for (size_t i = 0; i < element.Pairs.size(); ++i) {
      const auto& [name, value] = element.Pairs[i];
      const bool inPlace = i < order->size() && (*order)[i].Name == name;
      bool event = false;
      for (const TLayoutProperty& p : *order) event = event || (p.Name == name && p.Kind == TLayoutKind::lkEvent);
      if (!inPlace && !event && !value.empty()) dropped.Set(name, value);
    }
  }
  Json children = Json::MakeArray();
  for (const auto& child : element.Children) children.Push(ElementJson(child));
  return Json::Object{{"Class", element.ClassName}, {"Properties", props}, {"Dropped", dropped}, {"Children", children}};
}

}  // namespace

int CmdLs(const TArgs& args) {
  Need(args, 1, 1, "ls ARCHIVE");
  auto bytes = LoadFileBytes(args[0]);
  auto archive = ArchiveOver(bytes, args[0]);
  Json sections = Json::MakeObject();
  if (archive->Status == 0) {
    for (const auto& section : ListArchive(*archive, bytes)) {
      Json entries = Json::MakeObject();
      for (const auto& e : section.Entries) entries.Set(e.Name, e.Offset);
      sections.Set(section.Name, entries);
    }
  }
  Print(Json::Object{{"Status", archive->Status}, {"sections", sections}});
  return archive->Status == 0 ? 0 : 1;
}

int CmdString(const TArgs& args) {
  Need(args, 3, 3, "string ARCHIVE SECTION ENTRY");
  auto archive = OpenArchive(args[0]);
  LocateEntry(*archive, args[1], args[2]);
  std::string text = ReadLongString(*archive);
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  return 0;
}

int CmdInt(const TArgs& args) {
  Need(args, 3, 3, "int ARCHIVE SECTION ENTRY");
  auto archive = OpenArchive(args[0]);
  LocateEntry(*archive, args[1], args[2]);
  Print(Json(archive->ReadInteger(args[1], args[2])));
  return 0;
}

int CmdLevel(const TArgs& args) {
  Need(args, 1, 1, "level FILE");
  TSource source = OpenSource(args[0], "Subjects", "Subject");
  TStreamHeader header = MakeStreamHeader();
  TLevelStream levels(args[0], source.Stream(), header);
  if (levels.Status != 0) throw EGprError(args[0] + ": level stream refused (wrong signature or version)");
  Json panels = Json::MakeArray();
  for (const auto& panel : levels.Game.Panels) panels.Push(PanelJson(panel));
  const auto& g = levels.Game;
  Json game = Json::Object{{"PictureSetName", g.PictureSetName}, {"PanelScripts", g.PanelScripts},
                           {"ViewLeft", g.ViewLeft},   {"ViewTop", g.ViewTop},
                           {"FieldWidth", g.FieldWidth}, {"FieldHeight", g.FieldHeight},
                           {"Panels", panels}};
  Json list = Json::MakeArray();
  for (int32_t i = 0; i < levels.LevelCount(); ++i) list.Push(LevelJson(*levels.LoadLevel(i)));
  Print(Json::Object{{"Version", levels.Version}, {"Game", game}, {"LevelCount", levels.LevelCount()}, {"Levels", list}});
  return 0;
}

int CmdLayout(const TArgs& args) {
  Need(args, 1, 1, "layout FILE_OR_ARCHIVE");
  TSource source = OpenSource(args[0], "Forms", "GPInterface");
  TLayoutFile layout = ReadLayoutStream(args[0], source.Stream());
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
  TPictureSet set = ReadPictureSet(source.Stream());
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
  auto bytes = LoadFileBytes(args[0]);
  bool isArchive = HasArchiveSignature(bytes);
  if (isArchive && args.size() < 2) throw EGprError("gpr script: name the entry of section \"Code_Unit\"");
  TSource source = OpenSource(args[0], "Code_Unit", isArchive ? args[1] : "");
  TCompiledScript script = ReadCompiledScript(source.Stream());
  Json json = Json::MakeObject();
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
  TSettingsRecords records = ReadSettingsRecords(*archive);
  Json json = Json::MakeObject();
  if (records.GPCfg) {
    const TGPCfg& c = *records.GPCfg;
    json.Set("GPCfg", Json::Object{{"KeyboardEnabled", c.KeyboardEnabled}, {"MouseCapture", c.GlobalOption},
                                   {"JoystickEnabled", c.JoystickEnabled}, {"SoundEffects", c.CommandLineFlagsClear},
                                   {"SoundVolume", c.WaveVolume}, {"MusicOn", c.MusicSetting},
                                   {"MusicVolume", c.MusicVolume}});
  } else {
    json.Set("GPCfg", nullptr);
  }
  if (records.KeyAssignList) {
    Json keys = Json::MakeArray();
    for (const auto& state : *records.KeyAssignList) keys.Push(Json::Array{state[0], state[1], state[2]});
    json.Set("KeyAssignList", keys);
  } else {
    json.Set("KeyAssignList", nullptr);
  }
  auto change = [&](const char* name, const std::optional<TKeyChange>& table) {
    if (!table) {
      json.Set(name, nullptr);
      return;
    }
    Json list = Json::MakeArray();
    for (uint8_t v : *table) list.Push(v);
    json.Set(name, list);
  };
  change("KeyChange_Mouse", records.KeyChange_Mouse);
  change("KeyChange_Joystick", records.KeyChange_Joystick);
  json.Set("Failed", records.StreamFailed);
  Print(json);
  return 0;
}
