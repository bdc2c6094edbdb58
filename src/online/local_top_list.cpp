#include "online/local_top_list.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "online/text.h"
#include "platform/sys/registry.h"
#include "platform/sys/shell_open.h"

namespace kolvatra {

const std::array<const char*, lsFieldCount> kLocalSetupNames = {
    "HTMLDir",   "MedalsDir",  "RanksDir",   "TemplateDir", "LevelDir", "MaxCount", "FileName",
    "ImgHeight", "LevelWidth", "RanksWidth", "MedalWidth",  "RanksExp", "MedalExp", "LevelExp"};

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kDefaultHeader = {
    "<HTML>",
    "  <BODY TEXT=\"#FAEBD7\" BGCOLOR=\"#000033\" LEFTMARGIN=0 BOTTOMMARGIN=0>",
    "  <HEAD>",
    "    <TITLE>",
    "        Top List for Tezbrolin",
    "    </TITLE>",
    "  </HEAD>"};
const std::vector<std::string> kDefaultFooter = {"  </TBODY>", "</TABLE>", "    <HR>", "</BODY>", "</HTML>"};
const std::vector<std::string> kTableHead = {"<TABLE align=center border=1 width=100%> ",
                                             "<TBODY>",
                                             "<TR>",
                                             "  <TH> Place",
                                             "  <TH> Player",
                                             "  <TH> Difficulty",
                                             "  <TH> Score",
                                             "  <TH> Date",
                                             "  <TH  colSpan=2> Rank",
                                             "  <TH> Medals",
                                             "</TR>"};

// A field of a list line may not carry the separators of the list itself: a "|" or a line break
// in a name would split it into other fields or entries.
std::string ListField(const std::string& text) {
  std::string out = text;
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '|' || c == '\r' || c == '\n'; }, ' ');
  return NormalizeSpaces(out);
}

// Text from the list goes into the page as text, never as markup.
std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string PictureName(const std::string& text) {
  std::string name = NormalizeSpaces(text);
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

// "MaxCount" as a number. A count that cannot hold a single entry is taken as the default:
// a setting of 0 or less would otherwise delete the whole list at the next insertion.
int32_t MaxCountOf(const std::string& value, int32_t notANumber) {
  const std::optional<int32_t> count = ParseInt(value);
  if (!count) return notANumber;
  return *count < 1 ? 100 : *count;
}

std::string Extension(const std::string& ext) { return ext.empty() || ext[0] == '.' ? ext : "." + ext; }

std::string WithSlash(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

bool ReadLines(const fs::path& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  lines = SplitLines(text);
  return true;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
}

}  // namespace

TLocalPlayer ParseEntry(const std::string& line) {
  std::vector<std::string> f = SplitList(line, '|');
  f.resize(std::max<size_t>(f.size(), 6));
  return {f[0], f[1], f[2], f[3], f[4], f[5]};
}

int32_t EntryScore(const std::string& line) {
  const auto f = SplitList(line, '|');
  return f.size() < 6 ? 0 : ParseInt(f[1]).value_or(0);
}

LocalTopList::LocalTopList(std::string registryKey, int32_t& lastInserted)
    : key_("\\" + registryKey + "\\Local Top List"), lastInserted_(lastInserted) {}

LocalSetup LocalTopList::GetSetup() {
  LocalSetup setup;
  platform::Registry reg;
  if (!reg.OpenKey(key_, false)) return setup;
  for (size_t i = 0; i < setup.size(); ++i) setup[i] = reg.ReadString(kLocalSetupNames[i]);
  return setup;
}

void LocalTopList::SetSetup(const LocalSetup& setup) {
  platform::Registry reg;
  if (!reg.OpenKey(key_, true)) throw platform::ERegistryException("cannot create the key " + key_);
  reg.Batch([&] {
    for (size_t i = 0; i < setup.size(); ++i) reg.WriteString(kLocalSetupNames[i], setup[i]);
  });
}

int32_t LocalTopList::GetLocalLastScore() {
  try {
    platform::Registry reg;
    if (reg.OpenKey(key_, false) && reg.ValueExists("LastScore")) return reg.ReadInteger("LastScore");
  } catch (const std::exception&) {
    // an unreadable value counts as none
  }
  return 0;
}

std::vector<std::string> LocalTopList::ReadList() {
  platform::Registry reg;
  if (!reg.OpenKey(key_, true)) throw platform::ERegistryException("cannot open the key " + key_);
  return SplitLines(reg.ReadString("List"));
}

void LocalTopList::AddLocalPlayer(const PlayerText& player) {
  const TLocalPlayer e{ListField(player.Name),       ListField(player.Score),  ListField(player.Rank),
                       ListField(player.Difficulty), ListField(player.Medals), ListField(ShortDateToday())};
  if (e.Name.empty() || e.Difficulty.empty() || e.Rank.empty() || !ParseInt(e.Score)) return;
  const std::string line = NormalizeSpaces(e.Name + "|" + e.Score + "|" + e.Rank + "|" + e.Difficulty + "|" +
                                           e.Medals + "|" + e.Date + "|");
  const int32_t score = EntryScore(line);

  platform::Registry reg;
  if (!reg.OpenKey(key_, true)) throw platform::ERegistryException("cannot open the key " + key_);
  // Reading the list, inserting and writing it back are one locked step: two copies of the game
  // adding at the same time each see the other's entry. The page is built in the same step, so
  // it never shows an older list than the last writer's; a page that cannot be written still
  // leaves the entry stored and reaches the caller afterwards.
  std::exception_ptr pageError;
  reg.Batch([&] {
    LocalSetup setup;
    for (size_t i = 0; i < setup.size(); ++i) setup[i] = reg.ReadString(kLocalSetupNames[i]);
    std::vector<std::string> list = SplitLines(reg.ReadString("List"));
    const auto at =
        std::find_if(list.begin(), list.end(), [&](const std::string& l) { return EntryScore(l) < score; });
    const size_t inserted = size_t(at - list.begin());
    lastInserted_ = int32_t(inserted);
    list.insert(at, line);

    // Only the entries below the new one may make room for it: a count that cannot hold an
    // entry, or one lowered since, never empties the list.
    const size_t maxCount = size_t(MaxCountOf(setup[lsMaxCount], 100));
    while (list.size() > maxCount && list.size() - 1 >= inserted) list.pop_back();

    reg.WriteInteger("Count", int32_t(list.size()));
    reg.WriteInteger("LastScore", list.empty() ? 0 : EntryScore(list.back()));
    reg.WriteString("List", JoinLines(list));
    try {
      WritePage(setup, list);
    } catch (...) {
      pageError = std::current_exception();
    }
  });
  if (pageError) std::rethrow_exception(pageError);
}

bool LocalTopList::IsLocalTopListScore(int32_t score) {
  if (score == 0) return false;
  const int32_t maxCount = MaxCountOf(GetSetup()[lsMaxCount], 0);
  const int32_t last = GetLocalLastScore();
  if (int64_t(ReadList().size()) < maxCount) return true;
  return last < score;
}

void LocalTopList::MakeLocalTopList() { WritePage(GetSetup(), ReadList()); }

void LocalTopList::WritePage(const LocalSetup& s, const std::vector<std::string>& list) {
  const std::string htmlDir = WithSlash(s[lsHTMLDir]);
  const std::string& templateDir = s[lsTemplateDir];

  auto templateLines = [&](const char* file, const std::vector<std::string>& fallback) {
    std::vector<std::string> lines;
    if (!ReadLines(fs::path(htmlDir + WithSlash(templateDir) + file), lines)) return fallback;
    for (std::string& l : lines) ReplaceAll(l, "<<TEMPLATE_PATH>>", "\"" + templateDir + "\\");
    return lines;
  };

  std::vector<std::string> page = templateLines("header.htm", kDefaultHeader);
  for (std::string l : kTableHead) {
    l.resize(std::max<size_t>(l.size(), 41), ' ');
    page.push_back(l);
  }
  page.emplace_back();

  const std::string levelExp = Extension(s[lsLevelExp]), ranksExp = Extension(s[lsRanksExp]),
                    medalExp = Extension(s[lsMedalExp]);
  for (size_t i = 0; i < list.size(); ++i) {
    const TLocalPlayer e = ParseEntry(list[i]);
    const int32_t n = int32_t(i + 1);
    const bool highlight = n == lastInserted_ + 1;
    const std::string hi = highlight ? "<FONT COLOR=\"#FFFF00\">" : "", hiEnd = highlight ? "</FONT>" : "";

    std::string levelPic = "<IMG SRC=\"" + Html(s[lsLevelDir]) + "\\" + Html(PictureName(e.Difficulty)) +
                           Html(levelExp) + "\" alt=\"" + Html(e.Difficulty) +
                           "\" WIDTH=" + Html(s[lsLevelWidth]) + " HEIGHT=" + Html(s[lsImgHeight]) +
                           " BORDER=0>";
    std::string rankPic = "<IMG SRC=\"" + Html(s[lsRanksDir]) + "\\" + Html(PictureName(e.Rank)) +
                          Html(ranksExp) + "\" WIDTH=" + Html(s[lsRanksWidth]) +
                          " HEIGHT=" + Html(s[lsImgHeight]) + " BORDER=0>";
    std::string medalPics;
    for (const std::string& part : SplitList(e.Medals, ',')) {
      if (NormalizeSpaces(part).empty()) continue;
      medalPics += " <IMG SRC=\"" + Html(s[lsMedalsDir]) + "\\" + Html(PictureName(part)) + Html(medalExp) +
                   "\" alt=\"" + Html(part) + "\" WIDTH=" + Html(s[lsMedalWidth]) +
                   " HEIGHT=" + Html(s[lsImgHeight]) + " BORDER=0>";
    }
    for (std::string* piece : {&levelPic, &rankPic, &medalPics})
      if (NormalizeSpaces(*piece).empty()) *piece = "&nbsp";

    page.push_back("<TR> <TD align=middle> " + hi + std::to_string(n) + hiEnd + " <TD align=middle> " + hi +
                   Html(e.Name) + hiEnd + " <TD align=middle width=" + Html(s[lsLevelWidth]) + "> " +
                   levelPic + " <TD align=middle> <B>" + hi + Html(e.Score) + hiEnd + "</B>" +
                   " <TD align=middle> " + hi + Html(e.Date) + hiEnd + " <TD align=middle> " + hi +
                   Html(e.Rank) + hiEnd + " <TD align=middle width=" + Html(s[lsRanksWidth]) + "> " +
                   rankPic + " <TD align=left> " + medalPics + " </TD> </TR>");
  }
  page.emplace_back();
  for (const std::string& l : templateLines("footer.htm", kDefaultFooter)) page.push_back(l);

  std::string text;
  for (const std::string& l : page) text += l + "\r\n";
  // Written beside the page and renamed over it, so a browser never sees half a page; each
  // writer has a temporary file of its own, so two programs never write into the same one.
  const fs::path target = fs::path(htmlDir + s[lsFileName]);
  const fs::path temp = fs::path(target.string() + ".tmp." + std::to_string(::getpid()));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out)
      throw fs::filesystem_error("cannot create the top list page", temp,
                                 std::error_code(errno, std::generic_category()));
    out << text;
    if (!out.flush())
      throw fs::filesystem_error("cannot write the top list page", temp,
                                 std::make_error_code(std::errc::io_error));
  }
  std::error_code renamed;
  fs::rename(temp, target, renamed);
  if (renamed) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw fs::filesystem_error("cannot replace the top list page", temp, target, renamed);
  }
}

void LocalTopList::ShowLocalTopList() {
  const LocalSetup s = GetSetup();
  const fs::path path = fs::path(WithSlash(s[lsHTMLDir]) + s[lsFileName]);
  if (!fs::exists(path)) MakeLocalTopList();
  platform::OpenDocument(fs::absolute(path).string());
}

}  // namespace kolvatra
