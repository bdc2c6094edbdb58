/*
 * Copies the build's constants into the version record and hands out the main archive's name.
 */
#include "platform/sys/version_info.h"

#include "platform/sys/build_info.h"

namespace platform {

bool FillProgramFileInfo(TVSFillFileInfo& info) {
  // Clears what an earlier fill left; LegalCopyright, Comments and LegalTrademark are not set
  // below and stay empty.
  info = TVSFillFileInfo{};
  info.Version[0] = build::VersionMajor;
  info.Version[1] = build::VersionMinor;
  info.Version[2] = build::VersionPatch;
  info.Version[3] = build::VersionBuild;
  info.CompanyName = build::CompanyName;
  info.FileDescription = build::FileDescription;
  // A product version "1.2" with build 7 gives "1.2.7".
  info.FileVersion = std::string(build::ProductVersion) + "." + std::to_string(build::VersionBuild);
  info.InternalName = build::FileDescription;
  info.ProductName = build::ProductName;
  info.ProductDescription = build::ProductName;
  info.ProductVersion = build::ProductVersion;
  return true;
}

const char* MainArchiveName() { return build::MainArchive; }

}  // namespace platform
