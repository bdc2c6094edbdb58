// The shipped data is complete and playable: every text key the game reads exists in all three
// languages, the screens hold the elements the handlers look up, every class a level places (or
// a prize effect brings into play) has its class record, its seven descriptions and pictures on
// the grid they describe, every side panel has its board, every sound the game queues has a
// wave, and the autopilot clears every level of every shipped subject, the later levels being
// the harder ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "anim/formats/class_descriptions.h"
#include "anim/formats/picture_set.h"
#include "audio/sound_numbers.h"
#include "data/component_stream.h"
#include "data/resource_archive.h"
#include "levels/level_stream.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

const fs::path kResource = fs::path(TZB_BIN_DIR) / "Resource";
// Endings of the text keys: Count is looked up as Count_407, Count_409 and Count_419. Each must
// keep three characters, because the key collection below cuts exactly four, the underscore
// included.
const char* const kLanguages[] = {"407", "409", "419"};
// Indexed by a slide's IDCondition less one, so the order must match the numbers in the data: 3
// stands for Work.
const char* const kConditions[] = {"Birth", "Quietness", "Work", "Move", "Attack", "Death", "Sail"};

std::unique_ptr<TGPResource> Open(const fs::path& file) {
  auto archive = std::make_unique<TGPResource>(file.string(), fmOpenReadShared);
  EXPECT_EQ(archive->Status, TGPResource::kStatusOpen) << file;
  return archive;
}

std::vector<fs::path> Subjects() {
  std::vector<fs::path> subjects;
  for (const auto& entry : fs::directory_iterator(kResource))
    if (entry.path().extension() == ".ig") subjects.push_back(entry.path());
  // Directory order is unspecified; sorting makes each run take the subjects in the same order.
  std::sort(subjects.begin(), subjects.end());
  return subjects;
}

// A section that comes back null gives an empty list.
std::vector<std::string> EntryNames(TGPResource& archive, const std::string& section) {
  std::vector<std::string> names;
  if (TGPHashCollection* s = archive.GetSection(section))
    for (int32_t i = 0; i < s->ItemCount(); ++i) names.push_back(s->Item(i)->Name());
  return names;
}

TEST(Content, EveryTextKeyExistsInAllThreeLanguages) {
  auto main = Open(kResource / "tezbrolin.bif");
  std::set<std::string> keys = {"Subject",   "Player", "Difficulty", "TL_MsgSubject",
                                "Title_Key", "Count",  "Level"};
  for (int n : {2, 3, 4, 7, 8, 9, 10, 14, 15, 26, 27, 41}) {
    keys.insert("Message_" + std::to_string(n));
    keys.insert("Title_Message_" + std::to_string(n));
  }
  for (int n = 1; n <= 10; ++n) keys.insert("Medal_" + std::to_string(n));
  for (int n = 1; n <= 19; ++n) keys.insert("Rank_" + std::to_string(n));
  // Whatever one language has, the others must have too.
  for (const std::string& name : EntryNames(*main, "Strings"))
    for (const char* language : kLanguages)
      if (name.size() > 4 && name.substr(name.size() - 4) == std::string("_") + language)
        keys.insert(name.substr(0, name.size() - 4));
  for (const std::string& key : keys)
    for (const char* language : kLanguages) {
      const std::string entry = key + "_" + language;
      ASSERT_TRUE(main->Locate("Strings", entry)) << entry;
      EXPECT_NE(main->ReadString("Strings", entry), "") << entry;
    }
  for (const auto& [pattern, count] :
       std::map<std::string, int>{{"Name_Difficulty_", 3}, {"Name_Rank_", 19}, {"Name_Medals_", 10}})
    for (int n = 1; n <= count; ++n)
      EXPECT_TRUE(main->Locate("Strings", pattern + std::to_string(n))) << pattern << n;
}

TEST(Content, TheScreensHoldTheElementsTheHandlersLookUp) {
  const std::string layout = test_support::RunAndCapture(
      {std::string(TZB_BIN_DIR) + "/gpr", "layout", (kResource / "tezbrolin.bif").string()}, {});
  std::vector<std::string> names = {
      "MainPanel",        "NewGames",       "OptionPanel",       "Help",
      "Credits",          "Load_Games",     "MessageBox",        "Pause",
      "BT_Hall_of_glory", "CG_ListSubject", "Im_PreViewSubject", "Ed_User_Name",
      "Lb_Subject",       "Lb_Player",      "Lb_Difficulty",     "TL_MsgSubject",
      "TB_Start_NewGame", "CG_KeyAssigns",  "CG_KeyHelp",        "CG_ExpanKeyHelp",
      "CB_cWav",          "CB_cMIDI",       "CB_cMouse",         "CB_cJoystick",
      "TB_WavValue",      "TB_MIDIValue",   "TB_Start_Option",   "TGrid_Credits",
      "Ed_Title",         "Ed_Text",        "Image_Message",     "Ok_Message",
      "Cancel_Message"};
  for (int n = 1; n <= 3; ++n) names.push_back("CB_Difficulty_" + std::to_string(n));
  for (int n = 1; n <= 6; ++n)
    for (const char* pattern : {"Im_Load_", "Lb_Load_", "Lb_Load_Count_", "Lb_Load_Level_"})
      names.push_back(pattern + std::to_string(n));
  for (const std::string& name : names)
    EXPECT_NE(layout.find("\"Name\": \"" + name + "\""), std::string::npos) << name;
}

// Words all three languages write alike: the game's name, the key caps that German and Russian
// keyboards print in Latin letters too, and the words German players use as they are.
const std::set<std::string> kAlike = {"Tezbrolin", "TEZBROLIN", "Shift",  "Ctrl",     "Alt",
                                      "Esc",       "Pause",     "Delete", "Level",    "Version",
                                      "Major",     "General",   "Normal", "Joystick", "OK"};

// Every word of two or more Latin letters (format codes left out) is one of the names kept alike.
bool OnlyNamesKeptAlike(const std::string& text) {
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (std::isalpha(static_cast<unsigned char>(c)) && (i == 0 || text[i - 1] != '%')) {
      word += c;
      continue;
    }
    if (word.size() >= 2 && kAlike.count(word) == 0) return false;
    word.clear();
  }
  return true;
}

// A German text is suspect when it is the English one, a Russian text whenever it has Latin words.
void ExpectTranslated(const std::string& english, const std::string& german, const std::string& russian,
                      const std::string& what) {
  EXPECT_FALSE(german == english && !OnlyNamesKeptAlike(german)) << what << " in 407: " << german;
  EXPECT_TRUE(OnlyNamesKeptAlike(russian)) << what << " in 419: " << russian;
}

TEST(Content, EveryTextIsInTheLanguageOfItsTable) {
  EXPECT_TRUE(OnlyNamesKeptAlike("Level %d"));
  EXPECT_FALSE(OnlyNamesKeptAlike("Уровень: %s, Score"));

  auto main = Open(kResource / "tezbrolin.bif");
  for (const std::string& name : EntryNames(*main, "Strings")) {
    if (!name.ends_with("_409")) continue;
    const std::string key = name.substr(0, name.size() - 4);
    ExpectTranslated(main->ReadString("Strings", name), main->ReadString("Strings", key + "_407"),
                     main->ReadString("Strings", key + "_419"), key);
  }
  // The level names: the English ones are in the levels, the others in the subject's strings.
  for (const fs::path& path : Subjects()) {
    auto archive = Open(path);
    ASSERT_TRUE(archive->Locate("Subjects", "Subject"));
    const TLevelFile levels = ReadLevelFile(path.string(), *archive);
    for (size_t i = 0; i < levels.Levels.size(); ++i) {
      const std::string key = "LevelName_" + std::to_string(i + 1);
      SCOPED_TRACE(path.stem().string() + " " + key);
      ASSERT_TRUE(archive->Locate("Strings", key + "_407"));
      ASSERT_TRUE(archive->Locate("Strings", key + "_419"));
      ExpectTranslated(levels.Levels[i].Record.LevelName, archive->ReadString("Strings", key + "_407"),
                       archive->ReadString("Strings", key + "_419"), key);
    }
  }
  // The help documents: no English line in the German one, no Latin words in the Russian one.
  const auto lines = [](const char* language) {
    std::ifstream in(fs::path(TZB_BIN_DIR) / "Help" / (std::string("tezbrolin_") + language + ".TXT"));
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    EXPECT_FALSE(all.empty()) << language;
    return all;
  };
  const std::vector<std::string> english = lines("409");
  for (const std::string& line : lines("407"))
    EXPECT_FALSE(std::find(english.begin(), english.end(), line) != english.end() &&
                 !OnlyNamesKeptAlike(line))
        << line;
  for (const std::string& line : lines("419")) EXPECT_TRUE(OnlyNamesKeptAlike(line)) << line;
}

// The classes that prize effects bring into play besides those a level places.
std::set<int32_t> ClassesInPlay(const TLevelFile& file) {
  // A set, so a class placed many times is checked once.
  std::set<int32_t> classes;
  for (const auto& level : file.Levels)
    for (const auto& nation : level.Record.Nations.Nations)
      for (const auto& object : nation.Objects) {
        classes.insert(object.ClassID);
        // Only objects of nation 1 bring in further classes. One with AddParamInt1 of 35 adds
        // class 3 besides its own; in another nation the same value adds nothing.
        if (nation.Id != 1) continue;
        if (object.AddParamInt1 == 8) classes.insert(2);    // the helper bat
        if (object.AddParamInt1 == 35) classes.insert(3);   // a drone target
        if (object.AddParamInt1 == 28) classes.insert(69);  // the exit token
      }
  return classes;
}

TEST(Content, EveryClassInPlayHasItsRecordDescriptionsAndPictures) {
  const std::vector<fs::path> subjects = Subjects();
  ASSERT_GE(subjects.size(), 2u);
  for (const fs::path& path : subjects) {
    SCOPED_TRACE(path.filename().string());
    auto archive = Open(path);
    const int32_t type = archive->ReadInteger("Default", "TypeIG");
    EXPECT_TRUE(type == 677787 || type == 979797) << type;
    EXPECT_TRUE(archive->Locate("PreView_Level", path.stem().string()));
    ASSERT_TRUE(archive->Locate("Strings", "PixSetGP"));
    const TPictureSet names = ReadPictureSet(*archive);
    ASSERT_TRUE(archive->Locate("Subjects", "Subject"));
    const TLevelFile levels = ReadLevelFile(path.string(), *archive);
    EXPECT_EQ(archive->ReadInteger("Default", "TLC"), static_cast<int32_t>(levels.Levels.size()) - 1);

    // The side panels' boards; their gauges are effect classes.
    for (const auto& panel : levels.Game.Panels) {
      ASSERT_TRUE(panel.ClassID >= 1 &&
                  static_cast<size_t>(panel.ClassID) <= names.Lists[plInterface].size());
      const std::string& name = names.Lists[plInterface][static_cast<size_t>(panel.ClassID) - 1];
      EXPECT_TRUE(archive->Locate("Classes_Interface", name)) << name;
      EXPECT_TRUE(archive->Locate("BMP_Interface", name)) << name;
    }
    for (const auto& level : levels.Levels) {
      ASSERT_FALSE(level.Record.Elements.empty()) << level.Record.LevelName;
      const auto ground = static_cast<size_t>(level.Record.Elements[0].A);
      ASSERT_TRUE(ground >= 1 && ground <= names.Lists[plMapElement].size()) << level.Record.LevelName;
      const std::string& name = names.Lists[plMapElement][ground - 1];
      EXPECT_TRUE(archive->Locate("Classes_MapElement", name)) << name;
      EXPECT_TRUE(archive->Locate("BMP_MapElement", name)) << name;
    }
    for (const int32_t id : ClassesInPlay(levels)) {
      ASSERT_TRUE(id >= 1 && static_cast<size_t>(id) <= names.Lists[plUnit].size()) << id;
      const std::string& name = names.Lists[plUnit][static_cast<size_t>(id) - 1];
      SCOPED_TRACE(name);
      EXPECT_TRUE(archive->Locate("GeneralObject_Unit", name));
      ASSERT_TRUE(archive->Locate("Classes_Unit", name));
      std::vector<TOneSlide> slides(7);
      for (TOneSlide& slide : slides) ReadComponent(*archive, slide);
      for (const TOneSlide& slide : slides) {
        EXPECT_EQ(slide.IDName, id);
        ASSERT_TRUE(slide.IDCondition >= 1 && slide.IDCondition <= 7);
        const std::string entry = name + "_" + kConditions[slide.IDCondition - 1];
        std::unique_ptr<TBitmapImage> picture;
        ASSERT_TRUE(archive->ReadBitmap("BMP_Unit", entry, picture)) << entry;
        ASSERT_NE(picture, nullptr) << entry;
        // The frames fill the picture: columns across, animation rows down.
        EXPECT_EQ(picture->Width, slide.PatternWidth * slide.LinesWidth) << entry;
        EXPECT_EQ(picture->Height, slide.PatternHeight * slide.LinesHeight) << entry;
      }
    }
  }
}

TEST(Content, EverySoundTheGameQueuesHasAWave) {
  auto main = Open(kResource / "tezbrolin.bif");
  ASSERT_TRUE(main->Locate("Strings", "ListWave"));
  // ListWave begins with seven 32-bit numbers, followed by one long text with a wave name on each
  // line. They must be read in this order.
  std::vector<int32_t> bases(7);
  for (int32_t& base : bases) base = main->ReadI32();
  std::vector<std::string> lines;
  std::istringstream text(ReadLongString(*main));
  for (std::string line; std::getline(text, line);) {
    // getline cuts only at the line feed; a carriage return left at the end would become part of
    // the wave name and spoil the lookup.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Empty lines are kept, because a line's position is its sound number and dropping one would
    // shift all that follow.
    lines.push_back(line);
  }
  // The bases stored in the data must equal those compiled into the game, or its sound numbers
  // would pick other lines.
  EXPECT_EQ(bases, std::vector<int32_t>(std::begin(sound::kBases), std::end(sound::kBases)));
  // Indices per group: bat, bricks, targets, prizes, balls, shots, interface; then the game's own.
  const int32_t counts[] = {9, 5, 4, 5, 5, 4, 4};
  std::vector<int32_t> numbers = {0, 1, 2, 3, 4, 5, 6};
  // Each group takes consecutive numbers from its base: a base of 20 with a count of 4 adds 20 to
  // 23. With the seven single numbers this makes 43 sounds to check.
  for (size_t g = 0; g < bases.size(); ++g)
    for (int32_t i = 0; i < counts[g]; ++i) numbers.push_back(bases[g] + i);
  for (const int32_t number : numbers) {
    ASSERT_LT(static_cast<size_t>(number), lines.size()) << number;
    const std::string& wave = lines[static_cast<size_t>(number)];
    EXPECT_NE(wave, "") << number;
    EXPECT_TRUE(main->Locate("Wav", wave)) << number << " " << wave;
  }
}

// The autopilot clears every level in most of its rounds, and the harder a level is for it (ticks to
// clear, lives lost) the later it comes: the rank correlation of level number and difficulty is
// at least 0.6 in every subject of more than a handful of levels. One test per subject, so that a
// sanitizer build has each subject's time for it.
class SubjectLevels : public ::testing::TestWithParam<const char*> {};

const char* const kShippedSubjects[] = {"Ember", "Glacier", "Meadow", "Mosaic", "Testfield"};

TEST(Content, TheLevelChecksCoverEverySubject) {
  std::vector<std::string> stems;
  for (const fs::path& path : Subjects()) stems.push_back(path.stem().string());
  EXPECT_EQ(stems, std::vector<std::string>(std::begin(kShippedSubjects), std::end(kShippedSubjects)));
}

TEST_P(SubjectLevels, TheAutopilotClearsEveryLevelAndTheLevelsGetHarder) {
  const fs::path path = kResource / (std::string(GetParam()) + ".ig");
  auto archive = Open(path);
  ASSERT_TRUE(archive->Locate("Subjects", "Subject"));
  const size_t count = ReadLevelFile(path.string(), *archive).Levels.size();
  const std::string out = test_support::RunAndCapture(
      {std::string(TZB_BIN_DIR) + "/tezbrolin-sim", "--subject", path.filename().string(), "--check-levels"},
      {{"TEZBROLIN_BACKEND", "headless"}},
      290000);  // a sanitizer build plays far slower
  SCOPED_TRACE(out);
  std::istringstream lines(out);
  size_t played = 0;
  double correlation = -2;
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("\"rank_correlation\": ");
    if (at != std::string::npos) {
      correlation = std::stod(line.substr(at + 20));
      continue;
    }
    // The program's own lines on standard error (the top-list page it would open) come between.
    if (line.rfind("{\"level\": ", 0) != 0) continue;
    ++played;
    EXPECT_NE(line.find("\"cleared\": true"), std::string::npos) << line;
  }
  EXPECT_EQ(played, count);
  if (count >= 10) {
    EXPECT_GE(correlation, 0.6);
  }
}

INSTANTIATE_TEST_SUITE_P(Content, SubjectLevels, ::testing::ValuesIn(kShippedSubjects));

// A subject of its own shows the whole game: every prize class, every kind of target (the
// hunter carries a script), the gate the ball flies through, the builder, the vortex, the exit
// token and the net.
TEST(Content, TheSubjectsUseEveryKindOfThing) {
  for (const char* subject : {"Meadow", "Ember", "Mosaic"}) {
    SCOPED_TRACE(subject);
    const fs::path path = kResource / (std::string(subject) + ".ig");
    auto archive = Open(path);
    ASSERT_TRUE(archive->Locate("Subjects", "Subject"));
    const TLevelFile levels = ReadLevelFile(path.string(), *archive);
    const std::set<int32_t> classes = ClassesInPlay(levels);
    std::set<int32_t> effects;
    for (const auto& level : levels.Levels)
      for (const auto& nation : level.Record.Nations.Nations)
        if (nation.Id == 1)
          for (const auto& object : nation.Objects) effects.insert(object.AddParamInt1);
    std::vector<int32_t> wanted = {11, 3, 32, 33, 34, 69, 70, 112, 118};
    for (int32_t id = 42; id <= 61; ++id) wanted.push_back(id);
    for (int32_t id = 91; id <= 99; ++id) wanted.push_back(id);
    for (int32_t id = 120; id <= 124; ++id) wanted.push_back(id);
    for (const int32_t id : wanted) EXPECT_TRUE(classes.count(id)) << "class " << id;
    EXPECT_TRUE(effects.count(9)) << "the net";
    EXPECT_TRUE(effects.count(28)) << "the exit token";
    // The hunter's record names its script, and the script is there.
    const std::string record = test_support::RunAndCapture(
        {std::string(TZB_BIN_DIR) + "/gpr", "raw", path.string(), "GeneralObject_Unit", "Hunter"}, {});
    EXPECT_NE(record.find("Hunter.cpc"), std::string::npos);
    EXPECT_TRUE(archive->Locate("Code_Unit", "Hunter"));
  }
}

}  // namespace
