// Writes the level text of a subject whose levels are planned in code (Ember, Mosaic) into a
// copy of its source folder, where the data tool packs it with the rest:
//
//   subject_levels FOLDER
//
// The subject's name is the folder's; its plan is in <name>_levels.cpp.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "level_text.h"
#include "platform/sys/text.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: subject_levels FOLDER\n";
    return 2;
  }
  const fs::path folder = argv[1];
  const std::string name = folder.filename().string();
  try {
    SubjectPlan plan;
    if (platform::SameTextAscii(name, "Ember"))
      plan = EmberPlan();
    else if (platform::SameTextAscii(name, "Mosaic"))
      plan = MosaicPlan();
    else
      throw std::runtime_error("no level plan for " + name);
    fs::create_directories(folder / "Subjects");
    std::ofstream out(folder / "Subjects" / "Subject.txt");
    out << SubjectText(plan);
    if (!out) throw std::runtime_error("cannot write the levels into " + folder.string());
  } catch (const std::exception& e) {
    std::cerr << "subject_levels: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
