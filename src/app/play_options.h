#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The program's own "--" options. Words without dashes ("Lang 407", "3DSound OFF", the start
// level switch) are the classic command line and are read where they are used.
struct TPlayOptions {
  bool Help = false;
  std::string Error;                   // one line naming the problem; empty when the options are good
  std::optional<std::string> Subject;  // --play SUBJECT: start a new game of it at once
  int32_t Difficulty = 1;
  std::string Player = "Player";
  int32_t Level = 0;     // --level N: the level a --play game starts at
  int32_t LoadSlot = 0;  // --load N: continue the game saved in slot N (1 to 6) at once
};

TPlayOptions ParsePlayOptions(const std::vector<std::string>& arguments);
// The lines --help prints.
std::string PlayOptionsHelp();
// The subject's file in the resource folder: the name as given, or with ".ig" added.
std::string SubjectFileName(const std::string& resourceFolder, const std::string& subject);
