// The update session: which files the maker's server offers for this product, language and
// version, filtered by kind and by what is installed, and their download into the update folder.
// It only downloads; nothing is unpacked or run.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "online/http_client.h"

namespace kolvatra {

struct TUpdateFile {
  std::string FileName, Title, Component, ComponentVersion, Kind, Price, Location, Size;
  bool Installed = false;
};

// "FileName||Title||Component||Version||Kind||Price||Location||Size||", fields normalised; nullopt
// when a terminator is missing.
std::optional<TUpdateFile> ParseUpdateLine(const std::string& line);

// A file name from the server as a plain name inside the update folder: the part after the last
// "/" or "\"; nullopt when nothing usable is left ("", ".", "..").
std::optional<std::string> PlainFileName(const std::string& name);

struct TExsistsComponent {
  std::string Name, Version;
};

struct TRcvdStatus {
  std::string CurrentFile;
  int32_t CurrentIndex = 0, FileCount = 0, CurrentSize = 0, CurrentReceived = 0, TotalSize = 0,
          TotalReceived = 0, DownloadedCount = 0;
};

// What GetDownloadStatus reports: the figures, with TotalReceived including the running file.
struct DownloadReport {
  TRcvdStatus status;
  std::vector<std::string> downloaded, failed;
};

class TUpdateSession {
 public:
  TUpdateSession();  // without a connection (libcurl failed) every request fails at once

  // Settings, overwritten from the setup.
  std::string Host;
  int32_t Port = 80;
  std::string ProxyHost;
  int32_t ProxyPort = 0;
  bool UseProxy = false;
  int32_t Timeout = 5000;
  std::string GetUpdatePath = "cgi-bin/get_updt.pl";
  std::string Product;
  std::string Version = "1.00";
  std::string UpdateFolder;
  std::string Language = "eng";
  std::string FreeWord = "Free";

  int32_t FetchList();  // number of entries, -1 on failure
  int32_t ListOffered(std::vector<std::string>& list, bool skipInstalled, bool showPrice, int kindMask) const;
  bool DownloadByTitles(const std::vector<std::string>& titles);
  int32_t DownloadFree(bool skipInstalled);
  bool DownloadFile(const std::string& fileName);
  // May be called from another thread while a download runs: stops the running transfer.
  void Cancel(bool value);
  bool HasConnection() const { return http_ != nullptr; }
  DownloadReport Report() const;

  void LoadInstalled(const std::string& fileName);
  void AddInstalled(const std::string& line);
  const std::vector<TExsistsComponent>& Installed() const { return installed_; }

 private:
  void Prepare();

  std::unique_ptr<HttpClient> http_;
  std::vector<TUpdateFile> updateList_;
  std::vector<TExsistsComponent> installed_;
  std::atomic<bool> cancelled_{false};
  mutable std::mutex statusMutex_;  // the status may be polled from another thread
  TRcvdStatus status_;
  bool transferRunning_ = false;
  std::vector<std::string> downloaded_, failed_;
};

}  // namespace kolvatra
