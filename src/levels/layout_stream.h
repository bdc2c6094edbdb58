#pragma once
#include <string>
#include <utility>
#include <vector>

#include "data/streams.h"
#include "levels/stream_header.h"

// The screen layout stream: fonts to install, then trees of screen elements, each a class name
// with one name/value pair per published property of its class (see layout_properties.h).
// The reader yields the tree as stored; creating elements from it is the interface's job.

struct TLayoutElement {
  std::string Unused1;
  std::string Unused2;
  std::string ClassName;
  std::vector<std::pair<std::string, std::string>> Pairs;  // as stored, in stream order
  std::vector<TLayoutElement> Children;

  // The value of the pair at the place of `name` in its class's order when that pair carries
  // the name; nullptr otherwise (a misplaced pair is never applied).
  const std::string* Value(std::string_view name) const;
  // Event pairs bind by their own name wherever they stand: (event property, handler name) for
  // every pair that names an event property of the class and carries a handler name.
  std::vector<std::pair<std::string, std::string>> Events() const;
};

struct TLayoutFile {
  TStreamHeader Header = MakeStreamHeader(kLayoutStreamVersion);
  std::vector<std::string> Fonts;  // "font name:file name"
  std::vector<TLayoutElement> Elements;
};

// Reads a layout stream at the stream's position. A wrong signature or version raises
// EFLReadHeder "Ошибка заголовка файла <file>."; so does an element of a class the stream
// cannot hold, since nothing tells how many pairs it would have. `header` carries the expected
// signature in and the file's header out.
TLayoutFile ReadLayoutStream(const std::string& fileName, TStream& stream, TStreamHeader& header);
TLayoutFile ReadLayoutStream(const std::string& fileName, TStream& stream);
std::vector<uint8_t> WriteLayoutStream(const TLayoutFile& file);
