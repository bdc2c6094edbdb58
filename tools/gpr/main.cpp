// gpr: inspect, dump as JSON, pack and unpack the game's data formats.
#include <cstring>
#include <iostream>
#include <map>

#include "commands.h"
#include "text_lines.h"

namespace {

struct TCommand {
  // The result becomes the exit status of the process. Commands report failure by a nonzero result
  // or by throwing; main turns the exception into status 1.
  int (*run)(const TArgs&);
  // Without the program name, which the help output puts in front.
  const char* usage;
  const char* help;
};

// Keyed by the word typed after "gpr". A std::map iterates in key order, so the help lists "check"
// first and "unpack" last, whatever the order here.
const std::map<std::string, TCommand> kCommands = {
    {"ls",
     {CmdLs, "ls ARCHIVE",
      "Prints {\"Status\": n, \"sections\": {SECTION: {ENTRY: offset, ...}, ...}}: the archive's\n"
      "open status (-2: no such file) and every section with its entries' file offsets. Exits 1 when\n"
      "Status is not 0."}},
    {"raw",
     {CmdRaw, "raw ARCHIVE SECTION ENTRY",
      "Writes the entry's stored bytes to standard output as they stand: from its offset up to\n"
      "whatever the archive stores next."}},
    {"string",
     {CmdString, "string ARCHIVE SECTION ENTRY",
      "Writes the entry's long string to standard output, raw bytes, no line break added."}},
    {"int",
     {CmdInt, "int ARCHIVE SECTION ENTRY", "Prints the entry's first four bytes as a signed integer."}},
    {"level",
     {CmdLevel, "level FILE",
      "Prints a level stream as JSON: a plain level file, or a subject archive (\".ig\")\n"
      "whose \"Subjects\"/\"Subject\" entry holds it. A refused stream exits 1."}},
    {"layout",
     {CmdLayout, "layout FILE_OR_ARCHIVE",
      "Prints a layout stream as JSON: version, fonts and the element tree with every\n"
      "property pair as stored. From an archive: \"Forms\"/\"GPInterface\"."}},
    {"pixset",
     {CmdPixset, "pixset FILE_OR_ARCHIVE",
      "Prints the five name lists of a picture set. From an archive: \"Strings\"/\"PixSetGP\"."}},
    {"script",
     {CmdScript, "script FILE_OR_ARCHIVE [ENTRY]",
      "Prints a compiled script as {EVENT: [word, ...]}. From an archive, ENTRY names the\n"
      "script in section \"Code_Unit\" as stored."}},
    {"component",
     {CmdComponent, "component ARCHIVE SECTION ENTRY --class CLASS [--count N]",
      "Reads N (default 1) components of CLASS from the entry the way the game does: a\n"
      "fresh instance with its defaults, then the stream's values. Prints every published\n"
      "property. A property the class does not publish is an error."}},
    {"settings",
     {CmdSettings, "settings ARCHIVE",
      "Prints the settings records of section \"Cfg\"; a record that failed is null."}},
    {"pack",
     {CmdPack, "pack SOURCE_DIR OUT",
      "Packs a source folder (its \"manifest\" lists sections and entries in order) into\n"
      "the archive OUT."}},
    {"check",
     {CmdCheck, "check SOURCE_DIR",
      "Packs a source folder without writing anything and prints every fault it finds, one a\n"
      "line: the folder's file and the line in it (a file's first fault, then the next file).\n"
      "For a subject it also checks that \"TLC\" names the last level. Exits 1 when there is any."}},
    {"unpack",
     {CmdUnpack, "unpack ARCHIVE OUT_DIR",
      "Writes an archive's readable sources and manifest into OUT_DIR; packing them gives\n"
      "the same archive (a note on standard error says when it cannot)."}},
};

void PrintHelp() {
  std::cout << "gpr - the data tool: inspect, dump as JSON, pack and unpack the game's data.\n\n"
               "Usage: gpr COMMAND ARGUMENTS   (gpr COMMAND --help explains one command)\n\n";
  for (const auto& [name, command] : kCommands) std::cout << "  gpr " << command.usage << '\n';
  std::cout << "\nA FILE_OR_ARCHIVE is read as an archive when bytes 4 to 7 carry the archive signature.\n"
               "Errors: one line on standard error and exit status 1.\n";
}

// One line, whatever the message holds: names and text from damaged data are escaped.
std::string OneLine(const std::string& text) { return EscapedText(text); }

}  // namespace

int main(int argc, char** argv) {
  // The argc test has to come first: without arguments argv[1] is a null pointer, which strcmp
  // must not get.
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    PrintHelp();
    // The same help text in both cases, but a call without a command counts as an error, while
    // asking for help does not.
    return argc < 2 ? 1 : 0;
  }
  auto it = kCommands.find(argv[1]);
  if (it == kCommands.end()) {
    // The typed word is escaped so that a line break in it can't split the error into two lines.
    std::cerr << "gpr: unknown command \"" << OneLine(argv[1]) << "\" (gpr --help lists them)\n";
    return 1;
  }
  // Drops the program and command names: "gpr int A Default TLC" leaves "A", "Default" and "TLC".
  // argc is at least 2 here, so the range is valid, and empty when only the command was given.
  TArgs args(argv + 2, argv + argc);
  // Help is recognised only as the sole argument; next to others, "--help" is passed on to the
  // command like any other word.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << "Usage: gpr " << it->second.usage << "\n\n" << it->second.help << '\n';
    return 0;
  }
  try {
    // A nonzero result is not always an exception: CmdCheck prints the faults it found and returns
    // 1.
    return it->second.run(args);
  } catch (const std::exception& e) {
    // Sends out what the command has printed so far, so that it comes before the error line when
    // both streams go to one place.
    std::cout.flush();
    // A usage line names the command itself; everything else gets the command in front, once.
    const std::string message = e.what();
    // rfind with position 0 looks only at the start, so this is a prefix test. "usage: gpr pack
    // SOURCE_DIR OUT" is printed as it stands, while "cannot read x" thrown by pack becomes "gpr
    // pack: cannot read x".
    if (message.rfind("usage: gpr ", 0) == 0)
      std::cerr << OneLine(message) << '\n';
    else
      std::cerr << "gpr " << it->first << ": " << OneLine(message) << '\n';
    return 1;
  }
}
