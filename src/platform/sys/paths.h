#pragma once
#include <string>
#include <string_view>

namespace platform {

// Folder of the running program file, with a trailing "/"; empty when it cannot be found.
std::string ProgramFolder();

// Joins with "/" unless the folder already ends with it or the name begins with it.
std::string JoinPath(std::string_view folder, std::string_view name);

// The path of `name` inside `folder`: the exact name when it exists, else the first entry whose
// name matches ignoring case (data names files the Windows way, "NAME.BMP"), else the exact
// path anyway so that the caller's open fails as usual.
std::string FindFileIgnoringCase(std::string_view folder, std::string_view name);

// The folder for what the program writes on the user's behalf (settings, saved games), with a
// trailing "/": TEZBROLIN_DATA when set, else $XDG_DATA_HOME/tezbrolin/, else
// ~/.local/share/tezbrolin/. The program folder itself is only ever read, so an installed copy
// works. The folder is not created here.
std::string UserDataFolder();

// The user's copy of a file shipped in `shippedFolder`, copied there on first use (through a
// temporary file, flushed and linked into place, so a half-made copy is never taken for the file
// and a copy another program has made meanwhile is never replaced). Returns
// the copy's path; when no copy can be made (no home, a read-only disk), the shipped file's path,
// so the program still reads its defaults.
std::string UserDataFile(std::string_view name, std::string_view shippedFolder);

// Writes a whole file so that it is either the old or the new content after any crash: the bytes
// go to a temporary file in the same folder, which is flushed to the disk and renamed over the
// original, and the folder entry is flushed too. False when any step failed (the original then
// stays as it was).
bool WriteFileDurably(const std::string& path, const void* bytes, size_t size);

// A free name beside `path` for a damaged file kept aside: "<path>.damaged-<UTC time>", with a
// number added when that is taken.
std::string SetAsideName(const std::string& path);

// One line for the player on why a write failed, from the errno it left (0: no reason known).
std::string WriteFailureText(int error);

// Removes from `folder` the temporary files of writes that ended halfway (a program killed while
// writing): only those no writer holds any more. Returns how many went.
int RemoveInterruptedWrites(const std::string& folder);

}  // namespace platform
