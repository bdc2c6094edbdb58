/*
 * Turns the "--" words of the command line into a TPlayOptions, and supplies the help text and the
 * lookup of a subject's file. ParsePlayOptions walks the words once from left to right; the first
 * bad one puts a message in Error and ends the walk, so nothing after it is read. Combinations are
 * judged after the walk, since the options may come in any order. Parsing does not look at the
 * disk, so a parsed Subject may still name no file until SubjectFileName has found it.
 */
#include "app/play_options.h"

#include <filesystem>

#include "platform/sys/paths.h"

namespace {

bool ParseDifficulty(const std::string& text, int32_t& out) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '3') return false;
  out = text[0] - '0';
  return true;
}

}  // namespace

TPlayOptions ParsePlayOptions(const std::vector<std::string>& arguments) {
  TPlayOptions options;
  bool difficultyGiven = false;
  bool playerGiven = false;
  bool levelGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a.rfind("--", 0) != 0) continue;
    // Moves i onto the word after the option, so the loop does not read it again as an option.
    // That word is taken as it stands, even if it starts with dashes. When there is none, Error is
    // filled and the caller must return.
    const auto value = [&](std::string& into) {
      if (i + 1 >= arguments.size()) {
        options.Error = a + " needs a value";
        return false;
      }
      into = arguments[++i];
      return true;
    };
    std::string v;
    if (a == "--help") {
      options.Help = true;
    } else if (a == "--play") {
      if (!value(v)) return options;
      options.Subject = v;
    } else if (a == "--load") {
      if (!value(v)) return options;
      if (v.size() != 1 || v[0] < '1' || v[0] > '6') {
        options.Error = "--load takes a slot from 1 to 6, not \"" + v + "\"";
        return options;
      }
      options.LoadSlot = v[0] - '0';
    } else if (a == "--difficulty") {
      if (!value(v)) return options;
      if (!ParseDifficulty(v, options.Difficulty)) {
        options.Error = "--difficulty must be 1, 2 or 3, not \"" + v + "\"";
        return options;
      }
      difficultyGiven = true;
    } else if (a == "--level") {
      if (!value(v)) return options;
      // With six digits at most the largest value is 999999, so std::stoi meets no sign or letter
      // and cannot overflow.
      const bool digits =
          !v.empty() && v.size() <= 6 && v.find_first_not_of("0123456789") == std::string::npos;
      if (!digits) {
        options.Error = "--level takes a level number from 0, not \"" + v + "\"";
        return options;
      }
      options.Level = std::stoi(v);
      levelGiven = true;
    } else if (a == "--player") {
      if (!value(v)) return options;
      if (v.empty() || v.size() > 20) {
        options.Error = "--player takes a name of 1 to 20 characters";
        return options;
      }
      options.Player = v;
      playerGiven = true;
    } else {
      options.Error = "unknown option " + a + " (see --help)";
      return options;
    }
  }
  // At most one of these two checks can hit, as one needs a Subject and the other its absence.
  // --help lifts both.
  if (options.Subject && options.LoadSlot != 0 && !options.Help)
    options.Error = "--play and --load exclude each other";
  if (!options.Subject && (difficultyGiven || playerGiven || levelGiven) && !options.Help)
    options.Error = "--difficulty, --player and --level go with --play SUBJECT";
  return options;
}

std::string PlayOptionsHelp() {
  return "Usage: tezbrolin [--play SUBJECT [--difficulty N] [--player NAME] [--level N] | --load N]\n"
         "                 [Lang CODE] [3DSound OFF]\n"
         "  --play SUBJECT    start a new game of the subject at once (Testfield or Testfield.ig)\n"
         "  --difficulty N    1 easy, 2 normal, 3 hard (default 1)\n"
         "  --player NAME     the player's name, up to 20 characters (default Player)\n"
         "  --level N         the level the game starts at, counted from 0 (default 0; a level the\n"
         "                    subject does not have starts the first)\n"
         "  --load N          continue the game saved in slot N (1 to 6)\n"
         "  --help            this text\n"
         "  Lang CODE         interface language: 407, 409 or 419\n"
         "  3DSound OFF       plain stereo sound\n";
}

std::string SubjectFileName(const std::string& resourceFolder, const std::string& subject) {
  // A subject is a file of the resource folder, never a path elsewhere.
  if (subject.empty() || subject.find('/') != std::string::npos || subject == "." || subject == "..")
    return "";
  for (const std::string& name : {subject, subject + ".ig"}) {
    const std::string found = platform::FindFileIgnoringCase(resourceFolder, name);
    std::error_code ec;
    // A folder of that name fails here and the next candidate is tried. The name returned is that
    // of the file found, so its spelling may differ from the one typed; "" means refused or not
    // found.
    if (!found.empty() && std::filesystem::is_regular_file(found, ec))
      return std::filesystem::path(found).filename().string();
  }
  return "";
}
