/*
 * Checks the top list page as a browser really draws it. The test writes a setup, makes coloured
 * squares to serve as pictures, adds three players and lets headless chromium take a screenshot of
 * the page. ImageMagick then reduces the screenshot to a few numbers, which are read from a text
 * file and compared. Without either program the test is skipped.
 */
#include <fstream>

#include "kolvatra_client.h"
#include "support/child_process.h"

namespace kolvatra_test {
namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PageRenderTest : public KolvatraTest {};

TEST_F(PageRenderTest, TheBrowserDrawsTheTable) {
  if (!test_support::ProgramAvailable("chromium")) GTEST_SKIP() << "chromium is not installed";
  if (!test_support::ProgramAvailable("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  Init();
  const fs::path html = dir_ / "html";
  fs::create_directories(html / "pics");
  Owned<TLocalTopListSetup> s;
  Set(s->HTMLDir, html.string());
  // One folder serves all four kinds. It holds no templates, so the page keeps its built-in header
  // and the background colour checked below.
  for (BSTR* dir : {&s->MedalsDir, &s->RanksDir, &s->TemplateDir, &s->LevelDir}) Set(*dir, "pics");
  Set(s->MaxCount, "10");
  Set(s->FileName, "toplist.htm");
  for (BSTR* size : {&s->ImgHeight, &s->RanksWidth, &s->MedalWidth}) Set(*size, "32");
  Set(s->LevelWidth, "64");
  for (BSTR* ext : {&s->RanksExp, &s->MedalExp, &s->LevelExp}) Set(*ext, "png");
  game_->SetLocalTopListSetup(s.get());
  // Pictures named as the page names them, so the browser has real images to place.
  const fs::path scratch = dir_ / "convert.txt";
  // The file names repeat the difficulty, rank and medals given to the players below; a name that
  // differs would leave a gap on the page.
  for (const auto& [name, colour] :
       {std::pair{"Hard", "red"}, {"captain", "green"}, {"Gold", "gold"}, {"Silver", "silver"}})
    ASSERT_TRUE(test_support::RunProgram({"convert", "-size", "32x32", std::string("xc:") + colour,
                                          (html / "pics" / (std::string(name) + ".png")).string()},
                                         scratch.string(), 30));
  for (const auto& [name, score] : {std::pair{"Ann", "1200"}, {"Bob", "900"}, {"Cid", "450"}}) {
    Owned<TPlayer> p;
    FillPlayer(p, name, score, "Hard", "captain", "Gold,Silver");
    game_->AddLocalPlayer(p.get());
  }
  const fs::path page = html / "toplist.htm";
  ASSERT_TRUE(fs::exists(page));

  const fs::path shot = dir_ / "shot.png";
  const bool ran = test_support::RunProgram(
      {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
       "--disable-background-networking", "--disable-component-update", "--disable-sync",
       "--user-data-dir=" + (dir_ / "chromium-profile").string(), "--screenshot=" + shot.string(),
       "--window-size=1024,768", "file://" + page.string()},
      (dir_ / "chromium.txt").string(), 120);
  ASSERT_TRUE(ran && fs::exists(shot)) << "chromium made no screenshot";
  // Copied before the checks below, so a failing run still leaves its picture behind.
  if (const char* keep = std::getenv("KOLVATRA_KEEP_SCREENSHOT"))
    fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);

  // The page's background at a corner, and far more than one colour overall: text, borders and
  // pictures were drawn.
  ASSERT_TRUE(test_support::RunProgram({"convert", shot.string(), "-format", "%[pixel:p{3,760}] %k", "info:"},
                                       scratch.string(), 60));
  const std::string info = Slurp(scratch);
  // 51 is hexadecimal 33, so this is the page's background #000033, sampled near the lower left
  // corner. rfind with position 0 tests for a prefix.
  EXPECT_EQ(info.rfind("srgb(0,0,51) ", 0), 0u) << info;
  // After the first space comes the number of different colours in the image.
  EXPECT_GT(std::stoi(info.substr(info.find(' ') + 1)), 20) << info;
  // The rank pictures (green squares) were found and drawn: the share of green on the screen.
  ASSERT_TRUE(test_support::RunProgram(
      {"convert", shot.string(), "-alpha", "off", "-fuzz", "10%", "-fill", "black", "+opaque", "rgb(0,128,0)",
       "-fill", "white", "-opaque", "rgb(0,128,0)", "-format", "%[fx:mean]", "info:"},
      scratch.string(), 60));
  // Green pixels were turned white and all others black, so the mean is the share of green. Three
  // squares of 32 by 32 are 3072 of 786432 pixels, about 0.004; the limit of 0.001 leaves room for
  // scaling but not for missing pictures.
  EXPECT_GT(std::stod(Slurp(scratch)), 0.001) << "no rank picture drawn";
}

}  // namespace
}  // namespace kolvatra_test
