/*
 * Drives the local top list through the game object and checks what it leaves behind in three
 * places: entries read back by index, the registry key that stores them, and the HTML page. The
 * fixture writes a complete setup before each test, so a test only has to add players and then
 * compare Order(), LastScore() or Page(). Adding a player updates both the stored list and the
 * page, which is why most tests never ask for a page themselves. The list is kept by descending
 * score and cut at MaxCount. One test adds from several processes at once to show that updates do
 * not overwrite each other.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "kolvatra_client.h"
#include "platform/sys/registry.h"

namespace kolvatra_test {
namespace {

// Opened in binary so that the CR LF checks see the bytes as written. A file that cannot be opened
// gives an empty string, so a missing page shows up as a failed search rather than as an error
// here.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LocalTopListTest : public KolvatraTest {
 protected:
  // The order matters: WriteSetup calls game_, so the base set-up and Init must have run before
  // it.
  void SetUp() override {
    KolvatraTest::SetUp();
    Init();
    WriteSetup({});
  }

  // The setup with the test's page folder; `changes` overrides single values by name.
  void WriteSetup(const std::map<std::string, std::string>& changes) {
    // The extensions come both with and without a leading dot on purpose. PageWithoutTemplates
    // expects "first_lieutenant.gif" from "gif" and "Gold.png" from ".png", so either form must
    // yield exactly one dot.
    std::map<std::string, std::string> v = {{"HTMLDir", (dir_ / "html").string()},
                                            {"MedalsDir", "medals"},
                                            {"RanksDir", "ranks"},
                                            {"TemplateDir", "tpl"},
                                            {"LevelDir", "levels"},
                                            {"MaxCount", "10"},
                                            {"FileName", "top.htm"},
                                            {"ImgHeight", "32"},
                                            {"LevelWidth", "60"},
                                            {"RanksWidth", "40"},
                                            {"MedalWidth", "20"},
                                            {"RanksExp", "gif"},
                                            {"MedalExp", ".png"},
                                            {"LevelExp", "jpg"}};
    // Changes do not add up over several calls: each call starts from the table above, so a value
    // that is not named goes back to its default. A misspelt name only adds an unused map entry
    // and alters nothing.
    for (const auto& [k, val] : changes) v[k] = val;
    fs::create_directories(dir_ / "html");
    Owned<TLocalTopListSetup> s;
    Set(s->HTMLDir, v["HTMLDir"]);
    Set(s->MedalsDir, v["MedalsDir"]);
    Set(s->RanksDir, v["RanksDir"]);
    Set(s->TemplateDir, v["TemplateDir"]);
    Set(s->LevelDir, v["LevelDir"]);
    Set(s->MaxCount, v["MaxCount"]);
    Set(s->FileName, v["FileName"]);
    Set(s->ImgHeight, v["ImgHeight"]);
    Set(s->LevelWidth, v["LevelWidth"]);
    Set(s->RanksWidth, v["RanksWidth"]);
    Set(s->MedalWidth, v["MedalWidth"]);
    Set(s->RanksExp, v["RanksExp"]);
    Set(s->MedalExp, v["MedalExp"]);
    Set(s->LevelExp, v["LevelExp"]);
    game_->SetLocalTopListSetup(s.get());
  }

  // The result of AddLocalPlayer is not checked here, because some tests add players that must be
  // ignored. Whether an entry went in has to be judged from Order() afterwards.
  void Add(const std::string& name, const std::string& score, const std::string& difficulty = "Easy",
           const std::string& rank = "private", const std::string& medals = "") {
    Owned<TPlayer> p;
    FillPlayer(p, name, score, difficulty, rank, medals);
    game_->AddLocalPlayer(p.get());
  }

  struct Entry {
    std::string date, name, difficulty, score, rank, medals, subject;
  };
  // Found stays `sentinel` when the library leaves it unwritten.
  Entry Get(int index, WordBool& found, WordBool sentinel = 7) {
    // A new player for each call, so text from an entry read earlier cannot pass for this one's.
    Owned<TPlayer> p;
    found = sentinel;
    EXPECT_EQ(game_->GetLocalPlayer(index, p.get(), &found), S_OK);
    return {Text(p->Date), Text(p->Name),   Text(p->Difficulty), Text(p->Score),
            Text(p->Rank), Text(p->Medals), Text(p->Subject)};
  }
  // Reads the list back through the same calls a program would use and renders each entry as
  // "name:score", for example "Second:700", so a whole list can be compared in one expectation.
  std::vector<std::string> Order() {
    std::vector<std::string> out;
    WordBool found;
    // If the call leaves the count unwritten, -2 keeps the loop from running and the result is an
    // empty list.
    int32_t count = -2;
    EXPECT_EQ(game_->GetLocalTopListCount(&count), S_OK);
    for (int i = 0; i < count; ++i) {
      const Entry e = Get(i, found);
      out.push_back(e.name + ":" + e.score);
    }
    return out;
  }
  int32_t LastScore() {
    // 0 is a real answer, expected when nothing is stored, so the start value has to be something
    // else to expose an unwritten result.
    int32_t s = -5;
    EXPECT_EQ(game_->GetLocalLastScore(&s), S_OK);
    return s;
  }
  // Tied to the default HTMLDir and FileName; a test that overrides either must read its page by
  // another path.
  std::string Page() { return ReadFile(dir_ / "html" / "top.htm"); }
};

TEST_F(LocalTopListTest, EqualScoresKeepTheirOrderAndTheNewestIsHighlighted) {
  Add("First", "500");
  Add("Second", "700");
  Add("Third", "500");
  // Third ties with First at 500 and goes behind it: a new entry is placed after those with an
  // equal score.
  EXPECT_EQ(Order(), (std::vector<std::string>{"Second:700", "First:500", "Third:500"}));
  EXPECT_EQ(LastScore(), 500);
  const std::string page = Page();
  // Third was added last and stands at place 3, so both its place number and its name carry the
  // highlight colour, while First, with the same score, must not.
  EXPECT_NE(page.find("<TD align=middle> <FONT COLOR=\"#FFFF00\">3</FONT>"), std::string::npos);
  EXPECT_NE(page.find("<FONT COLOR=\"#FFFF00\">Third</FONT>"), std::string::npos);
  EXPECT_EQ(page.find("<FONT COLOR=\"#FFFF00\">First</FONT>"), std::string::npos);

  platform::Registry reg;
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Dovetrel\\tezbrolin\\Local Top List", false))
      << "the key is used without the setup's trailing backslash";
  EXPECT_EQ(reg.ReadInteger("Count"), 3);
  const std::string list = reg.ReadString("List");
  // The stored field order is name, score, rank, difficulty, unlike the parameter order of Add. An
  // empty field follows, hence the two bars in a row; the rest of the line is not compared.
  EXPECT_EQ(list.find("Second|700|private|Easy||"), 0u);
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2) << "lines joined with CR LF, no final break";
}

TEST_F(LocalTopListTest, AFullListDropsItsLastEntry) {
  WriteSetup({{"MaxCount", "3"}});
  Add("A", "900");
  Add("B", "800");
  Add("C", "700");
  Add("D", "750");
  // D with 750 goes between B and C, which makes four entries for a limit of three, so C at the
  // end is the one dropped.
  EXPECT_EQ(Order(), (std::vector<std::string>{"A:900", "B:800", "D:750"}));
  EXPECT_EQ(LastScore(), 750);
  EXPECT_NE(Page().find("<FONT COLOR=\"#FFFF00\">D</FONT>"), std::string::npos);
  // A score below the whole full list is inserted past the end and dropped at once.
  Add("E", "100");
  EXPECT_EQ(Order(), (std::vector<std::string>{"A:900", "B:800", "D:750"}));
  WriteSetup({{"MaxCount", "not a number"}});  // counts as 100 when inserting
  // The three stored entries survive the change of setup, so F makes four; under the earlier limit
  // of 3 it would have been dropped.
  Add("F", "50");
  EXPECT_EQ(Order().size(), 4u);
}

TEST_F(LocalTopListTest, QualifyingScores) {
  WordBool q = 7;
  EXPECT_EQ(game_->IsLocalTopListScore(0, &q), S_OK);
  EXPECT_EQ(q, kFalse) << "0 never qualifies, even for an empty list";
  EXPECT_EQ(game_->IsLocalTopListScore(1, &q), S_OK);
  EXPECT_EQ(q, kTrue);
  Add("A", "900");
  Add("B", "800");
  EXPECT_EQ(game_->IsLocalTopListScore(1, &q), S_OK);
  EXPECT_EQ(q, kTrue) << "room left in the list";

  // The list holds 900 and 800. With "2" it is full, and a score must beat the last entry, not
  // equal it: 800 fails and 801 passes. With "x" the check does not assume free room as insertion
  // does: 799 is refused although only two entries are stored.
  struct Case {
    const char* maxCount;
    int32_t score;
    WordBool expected;
  } cases[] = {{"2", 800, kFalse}, {"2", 801, kTrue}, {"x", 801, kTrue}, {"x", 799, kFalse}};
  for (const Case& c : cases) {
    WriteSetup({{"MaxCount", c.maxCount}});
    // Reset for each case, so an unwritten answer cannot pass on the strength of the previous one.
    q = 7;
    EXPECT_EQ(game_->IsLocalTopListScore(c.score, &q), S_OK);
    EXPECT_EQ(q, c.expected) << "MaxCount " << c.maxCount << ", score " << c.score;
  }
}

TEST_F(LocalTopListTest, InvalidResultsAreIgnoredAndSeparatorsCannotSplitAnEntry) {
  struct Case {
    const char* name;
    const char* score;
    const char* difficulty;
    const char* rank;
  } invalid[] = {{"", "100", "Easy", "private"},  {"   ", "100", "Easy", "private"},
                 {"A", "12x", "Easy", "private"}, {"A", "", "Easy", "private"},
                 {"A", "100", "", "private"},     {"A", "100", "Easy", " "}};
  // The cases cover an empty and a blank name, a score with a trailing letter, an empty score, an
  // empty difficulty and a blank rank. One bad field is enough to reject the whole result.
  for (const Case& c : invalid) Add(c.name, c.score, c.difficulty, c.rank);
  EXPECT_TRUE(Order().empty());

  // In the stored list '|' parts the fields and CR LF parts the entries, so this name would forge
  // a second entry if it were stored as given. Each bar becomes a space, the CR LF pair becomes a
  // single one, and the outer blanks go.
  Add("  Evil|999|x\r\nInjected  ", "300");
  EXPECT_EQ(Order(), (std::vector<std::string>{"Evil 999 x Injected:300"}));
}

TEST_F(LocalTopListTest, BestPlayerAndEntriesByIndex) {
  Owned<TPlayer> best;
  WordBool found = 7;
  EXPECT_EQ(game_->GetBestLocalPlayer(best.get(), &found), S_OK);
  // On an empty list the best-player call writes kFalse, unlike GetLocalPlayer, which leaves Found
  // alone for an index outside the list.
  EXPECT_EQ(found, kFalse);
  EXPECT_EQ(Text(best->Name), "");

  Add("Low", "300", "Hard", "captain", "Gold Medal, Silver");
  Add("High", "900", "Very Hard", "major");
  Owned<TPlayer> top;
  EXPECT_EQ(game_->GetBestLocalPlayer(top.get(), &found), S_OK);
  EXPECT_EQ(found, kTrue);
  EXPECT_EQ(Text(top->Name), "High");
  EXPECT_EQ(Text(top->Score), "900");
  EXPECT_EQ(Text(top->Difficulty), "Very Hard");
  EXPECT_EQ(Text(top->Rank), "major");
  EXPECT_FALSE(Text(top->Date).empty()) << "the date of insertion comes back in field 0";
  EXPECT_EQ(Text(top->Subject), "");

  // Low was added first but ranks second by score, so it is found at index 1.
  const Entry second = Get(1, found);
  EXPECT_EQ(found, kTrue);
  EXPECT_EQ(second.name, "Low");
  EXPECT_EQ(second.medals, "Gold Medal, Silver");

  // With two entries stored, 2 is the first index past the end. Get still expects S_OK for these,
  // so the untouched Found and the empty fields are the only signs of a miss.
  for (int index : {2, 100, -1}) {
    const Entry none = Get(index, found, 7);
    EXPECT_EQ(found, 7) << "index " << index << ": Found is left unwritten";
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.date, "");
  }
}

TEST_F(LocalTopListTest, PageWithoutTemplates) {
  // The input exercises the clean-up steps together: the angle brackets must be escaped, the
  // double space in the difficulty becomes one space in the alt text and one underscore in the
  // file name, and the empty pieces after the last commas must produce no picture.
  Add("Ann <b>", "1200", "Very  Hard", "first lieutenant", "Gold,  Silver Star ,,");
  const std::string page = Page();
  const std::string expectedStart =
      "<HTML>\r\n"
      "  <BODY TEXT=\"#FAEBD7\" BGCOLOR=\"#000033\" LEFTMARGIN=0 BOTTOMMARGIN=0>\r\n"
      "  <HEAD>\r\n    <TITLE>\r\n        Top List for Tezbrolin\r\n    </TITLE>\r\n  </HEAD>\r\n"
      "<TABLE align=center border=1 width=100%> \r\n"
      "<TBODY>                                  \r\n"
      "<TR>                                     \r\n"
      "  <TH> Place                             \r\n";
  EXPECT_EQ(page.substr(0, expectedStart.size()), expectedStart);
  // This piece stops where the cell after the score begins, and the tail below starts behind that
  // cell, so its content is not compared.
  const std::string row =
      "<TR> <TD align=middle> <FONT COLOR=\"#FFFF00\">1</FONT> <TD align=middle> <FONT COLOR=\"#FFFF00\">Ann "
      "&lt;b&gt;</FONT> <TD align=middle width=60> <IMG SRC=\"levels\\Very_Hard.jpg\" alt=\"Very Hard\" "
      "WIDTH=60 "
      "HEIGHT=32 BORDER=0> <TD align=middle> <B><FONT COLOR=\"#FFFF00\">1200</FONT></B> <TD align=middle> ";
  EXPECT_NE(page.find(row), std::string::npos) << page;
  // The second medal keeps a blank on each side in its alt text, while its file name is trimmed to
  // "Silver_Star".
  const std::string tail =
      " <TD align=middle width=40> <IMG SRC=\"ranks\\first_lieutenant.gif\" WIDTH=40 HEIGHT=32 BORDER=0> "
      "<TD align=left>  <IMG SRC=\"medals\\Gold.png\" alt=\"Gold\" WIDTH=20 HEIGHT=32 BORDER=0> <IMG "
      "SRC=\"medals\\Silver_Star.png\" alt=\" Silver Star \" WIDTH=20 HEIGHT=32 BORDER=0> </TD> </TR>\r\n\r\n"
      "  </TBODY>\r\n</TABLE>\r\n    <HR>\r\n</BODY>\r\n</HTML>\r\n";
  // Without this stop a shorter page would make the subtraction below wrap around and substr
  // throw.
  ASSERT_GE(page.size(), tail.size());
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);

  Add("NoMedals", "10");
  EXPECT_NE(Page().find("<TD align=left> &nbsp </TD> </TR>"), std::string::npos);
}

TEST_F(LocalTopListTest, PageWithTemplates) {
  fs::create_directories(dir_ / "html" / "tpl");
  // The closing quote stands in the template but the opening one does not: the placeholder is
  // replaced by a quote, the folder and a backslash, giving HREF="tpl\style.css". The temporary
  // stream closes at the end of the statement, so the file is complete before the page is built.
  std::ofstream(dir_ / "html" / "tpl" / "header.htm")
      << "<HTML><LINK HREF=<<TEMPLATE_PATH>>style.css\">\n<BODY>\n";
  std::ofstream(dir_ / "html" / "tpl" / "footer.htm") << "<!-- custom footer -->\n</BODY></HTML>\n";
  game_->MakeLocalTopList();
  const std::string page = Page();
  // The template's bare line feeds come out as CR LF, and the table follows the header directly,
  // without the built-in title.
  EXPECT_EQ(page.find("<HTML><LINK HREF=\"tpl\\style.css\">\r\n<BODY>\r\n<TABLE"), 0u) << page;
  EXPECT_NE(page.find("\r\n<!-- custom footer -->\r\n</BODY></HTML>\r\n"), std::string::npos);
  EXPECT_EQ(page.find("Top List for Tezbrolin"), std::string::npos);
  // Without an insertion in this process's list the first row is the highlighted one.
}

TEST_F(LocalTopListTest, ShowBuildsAMissingPage) {
  const fs::path opened = FakeOpener();
  // The set-up stores settings but builds no page. This must hold, or the test would not show that
  // ShowLocalTopList creates one.
  ASSERT_FALSE(fs::exists(dir_ / "html" / "top.htm"));
  game_->ShowLocalTopList();
  EXPECT_TRUE(fs::exists(dir_ / "html" / "top.htm"));
  EXPECT_EQ(WaitForFile(opened), (dir_ / "html" / "top.htm").string() + "\n");
}

TEST_F(LocalTopListTest, SetupRoundTripAndMissingKey) {
  Owned<TLocalTopListSetup> s;
  game_->GetLocalTopListSetup(s.get());
  EXPECT_EQ(Text(s->MaxCount), "10");
  EXPECT_EQ(Text(s->LevelExp), "jpg");
  EXPECT_EQ(Text(s->HTMLDir), (dir_ / "html").string());

  // Another registry key: nothing stored there yet.
  Owned<TInternetSetup> setup;
  // Read, change one field and write back, so the other internet settings stay as they were. The
  // top list follows this key too, which is why its setup then reads as empty.
  game_->GetInternetSetup(setup.get());
  Set(setup->RegistryKey, "\\SOFTWARE\\Dovetrel\\other");
  game_->SetInternetSetup(setup.get());
  Owned<TLocalTopListSetup> empty;
  game_->GetLocalTopListSetup(empty.get());
  EXPECT_EQ(Text(empty->MaxCount), "");
  // By BSTR convention a null pointer also means an empty string, so the text check above cannot
  // tell the two apart.
  EXPECT_NE(empty->MaxCount, nullptr) << "every field is filled";
  EXPECT_EQ(LastScore(), 0);
}

TEST_F(LocalTopListTest, ThreeProgramsAddingAtOnceLoseNothing) {
  // The limit must be at least the 90 entries added below, or entries would be dropped by design
  // and the count would prove nothing.
  WriteSetup({{"MaxCount", "100"}});
  constexpr int kPrograms = 3, kScores = 30;
  // Each program waits for the starting signal, so the three really add at the same time.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit on both paths, so it never returns into the test runner or runs
    // the parent's clean-up a second time.
    if (child == 0) {
      ::close(go[1]);
      char c;
      // read returns 0 only at end of file, which needs every write end closed. That is why each
      // child closes its own copy first and the parent closes the last one after all the forks.
      // Anything else ends the child with status 2.
      if (::read(go[0], &c, 1) != 0) ::_exit(2);
      for (int i = 0; i < kScores; ++i) {
        Owned<TPlayer> player;
        // Every score is different: i * 3 + p runs through 0 to 89, giving 1000 to 1089, so the
        // final order does not depend on which process came first.
        FillPlayer(player, "P" + std::to_string(p) + "_" + std::to_string(i),
                   std::to_string(1000 + i * kPrograms + p));
        game_->AddLocalPlayer(player.get());
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);  // end of file: all start
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child exits with 0 whatever AddLocalPlayer returned, so this only rules out crashes and a
    // failed start; lost entries show in the counts below.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::vector<std::string> order = Order();
  // Must stop the test on failure, since front() and back() are undefined on an empty vector.
  ASSERT_EQ(order.size(), size_t(kPrograms * kScores));
  EXPECT_EQ(order.front(), "P2_29:" + std::to_string(1000 + 29 * kPrograms + 2));
  EXPECT_EQ(order.back(), "P0_0:1000");
  platform::Registry reg;
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Dovetrel\\tezbrolin\\Local Top List", false));
  EXPECT_EQ(reg.ReadInteger("Count"), kPrograms * kScores);
  // The page shows the whole list, and no writer's temporary page is left behind.
  const std::string page = Page();
  size_t rows = 0;
  // Counts entry rows only: in the heading row "<TR>" is followed by padding and a line break, not
  // by a cell.
  for (size_t at = page.find("<TR> <TD"); at != std::string::npos; at = page.find("<TR> <TD", at + 1)) ++rows;
  EXPECT_EQ(rows, size_t(kPrograms * kScores));
  EXPECT_NE(page.find("P0_0 "), std::string::npos);
  EXPECT_NE(page.find("P2_29"), std::string::npos);
  for (const auto& e : fs::directory_iterator(dir_ / "html"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(LocalTopListTest, ACountThatCannotHoldAnEntryNeverEmptiesTheList) {
  Add("A", "900");
  Add("B", "800");
  for (const char* count : {"0", "-5"}) {
    SCOPED_TRACE(count);
    WriteSetup({{"MaxCount", count}});
    // Both rounds add a score of 10, so "Low-5" lands behind "Low0" and is the last entry in its
    // round.
    Add(std::string("Low") + count, "10");
    EXPECT_EQ(Order().front(), "A:900");
    EXPECT_EQ(Order().back(), std::string("Low") + count + ":10") << "taken as the default of 100";
  }
  EXPECT_EQ(Order().size(), 4u);
  // A count lowered below what is stored drops nothing better than the new entry.
  WriteSetup({{"MaxCount", "2"}});
  // Four entries are stored when the limit falls to 2. Middle goes in at place 2 and the cut comes
  // after that, leaving A and Middle; B and both Low entries go.
  Add("Middle", "850");
  EXPECT_EQ(Order(), (std::vector<std::string>{"A:900", "Middle:850"}));
  Add("Worse", "1");
  EXPECT_EQ(Order(), (std::vector<std::string>{"A:900", "Middle:850"}));
  // Worse was dropped at once, and a dropped entry does not become the last score.
  EXPECT_EQ(LastScore(), 850);
}

}  // namespace
}  // namespace kolvatra_test
