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

}  // namespace platform
