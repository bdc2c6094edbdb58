#pragma once
#include <functional>
#include <string>

class TGPResource;

// Changes an archive file all or nothing. The file is read whole under an exclusive lock (waiting
// up to two seconds for another writer's change to end),
// `change` overwrites entries of that in-memory copy (an archive never grows, so a write past
// an entry's end fails), and the result replaces the file through a flushed temporary file and a
// rename. A program killed at any moment leaves the file as it was before or as it is after,
// never half written. False when the file is no readable archive, when `change` returns false or
// throws a stream error, or when the new file cannot be written; the file is then unchanged.
bool UpdateArchiveFile(const std::string& path, const std::function<bool(TGPResource&)>& change);
