/*
 * FetchList fills updateList_ from the server's reply, ListOffered picks titles from it, and
 * DownloadByTitles maps those titles back to file names and fetches them one after another through
 * DownloadFile. The list must therefore be fetched before anything can be offered or downloaded.
 * Progress lives in status_, transferRunning_ and the two result lists, all guarded by
 * statusMutex_, so that Report can be called while a download runs.
 */
#include "online/update_session.h"

#include <filesystem>
#include <fstream>

#include "online/defaults.h"
#include "online/text.h"

namespace kolvatra {
namespace {

constexpr std::string_view kTerminator = "||";

// Up to `count` fields, each ended by "||"; fewer when terminators are missing.
std::vector<std::string> TerminatedFields(const std::string& line, size_t count) {
  std::vector<std::string> fields;
  size_t pos = 0;
  while (fields.size() < count) {
    const size_t end = line.find(kTerminator, pos);
    // Text after the last terminator is not a field: "A||1.0" yields only "A", while "A||1.0||"
    // yields both.
    if (end == std::string::npos) break;
    fields.push_back(NormalizeSpaces(line.substr(pos, end - pos)));
    pos = end + kTerminator.size();
  }
  return fields;
}

TExsistsComponent ParseInstalled(const std::string& line) {
  const auto f = TerminatedFields(line, 2);
  if (f.size() == 2) return {f[0], f[1]};
  // A line without its terminators names a component without a version.
  return {f.empty() ? NormalizeSpaces(line) : f[0], std::string()};
}

}  // namespace

std::optional<TUpdateFile> ParseUpdateLine(const std::string& line) {
  const auto f = TerminatedFields(line, 8);
  if (f.size() < 8) return std::nullopt;
  return TUpdateFile{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], false};
}

std::optional<std::string> PlainFileName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  // Trimming comes before the checks, so " .. " is refused like "..". A name ending in a slash
  // leaves nothing and is refused too, while "a\b/c.zip" becomes "c.zip".
  std::string plain = Trim(slash == std::string::npos ? name : name.substr(slash + 1));
  if (plain.empty() || plain == "." || plain == ".." || plain.find('\0') != std::string::npos)
    return std::nullopt;
  return plain;
}

TUpdateSession::TUpdateSession() : Host(DefaultServerHost()), UpdateFolder(TemporaryFolder()) {
  http_ = std::make_unique<HttpClient>();
}

void TUpdateSession::Prepare() {
  http_->port = Port;
  http_->timeoutMs = Timeout;
  http_->useProxy = UseProxy;
  // The client is reused between requests, so a proxy set earlier has to be cleared once UseProxy
  // is off.
  http_->proxyHost = UseProxy ? ProxyHost : std::string();
  http_->proxyPort = UseProxy ? ProxyPort : 0;
}

int32_t TUpdateSession::FetchList() {
  Prepare();
  // DownloadByTitles leaves its progress callback in the client; without this reset, the bytes of
  // the list could be counted as CurrentReceived.
  http_->onProgress = nullptr;
  const std::string url = "http://" + Host + "/" + GetUpdatePath + "?lng=" + PercentEncode(Language) +
                          "&pr=" + PercentEncode(Product) + "&vr=" + PercentEncode(Version);
  try {
    http_->Get(url);
  } catch (const EHttpError&) {
    return -1;
  }
  if (http_->Status() < 200 || http_->Status() > 299) return -1;
  // The old list is dropped only after a good answer, so a failed fetch leaves the earlier offers
  // usable. Lines that do not parse are skipped, and a reply without valid lines returns 0, not
  // -1.
  updateList_.clear();
  for (const std::string& line : SplitLines(http_->Body()))
    if (auto entry = ParseUpdateLine(line)) updateList_.push_back(std::move(*entry));
  return int32_t(updateList_.size());
}

int32_t TUpdateSession::ListOffered(std::vector<std::string>& list, bool skipInstalled, bool showPrice,
                                    int kindMask) const {
  if (updateList_.empty()) return -1;
  for (const TUpdateFile& e : updateList_) {
    std::string suffix;
    // The price is compared as text, so only "0.00" gets FreeWord; "5.00" gives " (5.00 $)".
    if (showPrice) suffix = e.Price != "0.00" ? " (" + e.Price + " $)" : " (" + FreeWord + ")";
    const bool installed = std::any_of(installed_.begin(), installed_.end(), [&](const TExsistsComponent& c) {
      // Name and version must both match, so a component installed in another version is still
      // offered.
      return c.Name == e.Component && c.Version == e.ComponentVersion;
    });
    if (skipInstalled && installed) continue;
    // The mask adds up 1 for free, 2 for shareware and 4 for paid; an entry of another kind is
    // never listed.
    if ((e.Kind == "free" && (kindMask & 1)) || (e.Kind == "shareware" && (kindMask & 2)) ||
        (e.Kind == "paid" && (kindMask & 4)))
      list.push_back(e.Title + suffix);
  }
  // Entries are appended, so the count includes whatever the caller's list already held.
  return int32_t(list.size());
}

bool TUpdateSession::DownloadByTitles(const std::vector<std::string>& titles) {
  http_->onProgress = [this](int64_t received) {
    std::lock_guard lock(statusMutex_);
    // The byte count is 64 bits wide and the status field 32, so larger counts stay at INT32_MAX.
    status_.CurrentReceived = int32_t(std::min<int64_t>(received, INT32_MAX));
  };
  std::vector<std::string> files;
  {
    std::lock_guard lock(statusMutex_);
    status_ = TRcvdStatus{};
    downloaded_.clear();
    failed_.clear();
    for (const std::string& title : titles) {
      // Titles must match exactly, without the price suffix that ListOffered can add. An unknown
      // title is skipped and not counted in FileCount, so if none match, the result is true.
      const auto it = std::find_if(updateList_.begin(), updateList_.end(),
                                   [&](const TUpdateFile& e) { return e.Title == title; });
      if (it == updateList_.end()) continue;
      files.push_back(it->FileName);
      status_.TotalSize += ParseInt(it->Size).value_or(0);
    }
    status_.FileCount = int32_t(files.size());
  }
  cancelled_ = false;
  for (size_t j = 0; j < files.size(); ++j) {
    {
      std::lock_guard lock(statusMutex_);
      status_.CurrentFile = files[j];
      status_.CurrentIndex = int32_t(j + 1);
    }
    // Files not yet started when the loop ends here appear in neither result list, and the final
    // comparison then returns false.
    if (cancelled_) break;
    {
      std::lock_guard lock(statusMutex_);
      transferRunning_ = true;
    }
    // No lock may be held across this call: DownloadFile and the progress callback take
    // statusMutex_ themselves, and it is not recursive.
    const bool ok = DownloadFile(files[j]);
    // Clearing the flag and adding the bytes to the total happen under one lock, so Report cannot
    // count the finished file twice or miss it.
    std::lock_guard lock(statusMutex_);
    transferRunning_ = false;
    if (ok) {
      ++status_.DownloadedCount;
      downloaded_.push_back(files[j]);
      status_.TotalReceived += status_.CurrentReceived;
    } else {
      failed_.push_back(files[j]);
    }
  }
  std::lock_guard lock(statusMutex_);
  return status_.DownloadedCount == status_.FileCount;
}

int32_t TUpdateSession::DownloadFree(bool skipInstalled) {
  std::vector<std::string> work;
  // Mask 3 is free plus shareware. The price stays off because DownloadByTitles needs the bare
  // titles.
  if (ListOffered(work, skipInstalled, false, 3) <= 0) return 0;
  DownloadByTitles(work);
  std::lock_guard lock(statusMutex_);
  return status_.DownloadedCount;
}

bool TUpdateSession::DownloadFile(const std::string& fileName) {
  const auto entry = std::find_if(updateList_.begin(), updateList_.end(), [&](const TUpdateFile& e) {
    return LowerAscii(e.FileName) == LowerAscii(fileName);
  });
  {
    std::lock_guard lock(statusMutex_);
    // The figures are reset before the name is checked, so a refused file does not keep the
    // numbers of the one before it.
    status_.CurrentReceived = 0;
    status_.CurrentSize = entry == updateList_.end() ? 0 : ParseInt(entry->Size).value_or(0);
  }
  // Whatever the server calls the file, it is written only as a plain name inside the folder.
  const auto plain = PlainFileName(fileName);
  if (entry == updateList_.end() || !plain) return false;
  Prepare();
  try {
    std::filesystem::create_directories(UpdateFolder);
    http_->GetToFile("http://" + entry->Location + entry->FileName,
                     (std::filesystem::path(UpdateFolder) / *plain).string());
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TUpdateSession::Cancel(bool value) {
  http_->Abort();
  // DownloadByTitles reads this flag before each file: true ends the batch, false lets it go on to
  // the next file.
  cancelled_ = value;
}

// Everything is copied under one lock, so the figures and lists belong together. With 300 bytes
// finished and 50 of the running file received, the copy says 350 while status_ keeps 300.
DownloadReport TUpdateSession::Report() const {
  std::lock_guard lock(statusMutex_);
  DownloadReport r{status_, downloaded_, failed_};
  // A finished file is already in TotalReceived; only the running one is added.
  if (transferRunning_) r.status.TotalReceived += status_.CurrentReceived;
  return r;
}

void TUpdateSession::LoadInstalled(const std::string& fileName) {
  std::ifstream in(NormalizeSpaces(fileName), std::ios::binary);
  // A file that cannot be opened leaves the present list as it is; one that opens replaces it,
  // including entries from AddInstalled.
  if (!in) return;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  installed_.clear();
  for (const std::string& line : SplitLines(text))
    if (!Trim(line).empty()) installed_.push_back(ParseInstalled(line));
}

void TUpdateSession::AddInstalled(const std::string& line) { installed_.push_back(ParseInstalled(line)); }

}  // namespace kolvatra
