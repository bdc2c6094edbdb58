/*
 * Reads and writes screen layouts as nested records. The stream stores no pair count for an
 * element, so the class name, looked up through LayoutProperties, tells ReadElement how many pairs
 * follow. The header is checked before the rest is read, then come the fonts and the element
 * trees, parents before children. Value and Events pick pairs out later, as reading does not check
 * their names.
 */
#include "levels/layout_stream.h"

#include "data/resource_archive.h"
#include "levels/layout_properties.h"

namespace {

// Screens nest a few levels deep; a stream nesting deeper is refused rather than recursing
// until the stack runs out.
constexpr int kMaxDepth = 64;

std::string HeaderErrorMessage(const std::string& fileName) {
  return "Ошибка заголовка файла " + fileName + ".";
}

void ReadElement(TStream& in, TLayoutElement& element, int depth, const std::string& fileName) {
  // Top elements have depth 1, so 64 levels pass and a 65th raises EReadError.
  if (depth > kMaxDepth) throw EReadError("Layout elements nested too deep in " + fileName);
  element.Unused1 = ReadLongString(in);
  element.Unused2 = ReadLongString(in);
  element.ClassName = ReadLongString(in);
  const auto* props = LayoutProperties(element.ClassName);
  if (!props) throw EFLReadHeder("Unknown element class \"" + element.ClassName + "\" in " + fileName);
  element.Pairs.reserve(props->size());
  for (size_t i = 0; i < props->size(); ++i) {
    std::string name = ReadLongString(in);
    std::string value = ReadLongString(in);
    element.Pairs.emplace_back(std::move(name), std::move(value));
  }
  int32_t count = in.ReadI32();
  // A negative count gives no children. The reference passed down stays valid because the
  // recursion adds to the child's own list, never to this one.
  for (int32_t i = 0; i < count; ++i) ReadElement(in, element.Children.emplace_back(), depth + 1, fileName);
}

// Writes the pairs without their number, so an element must hold exactly as many as its class has,
// or the next read loses its place: a TGPImage needs 22.
void WriteElement(ByteWriter& out, const TLayoutElement& element) {
  out.LongString(element.Unused1);
  out.LongString(element.Unused2);
  out.LongString(element.ClassName);
  for (const auto& [name, value] : element.Pairs) {
    out.LongString(name);
    out.LongString(value);
  }
  out.I32(static_cast<int32_t>(element.Children.size()));
  for (const auto& child : element.Children) WriteElement(out, child);
}

}  // namespace

const std::string* TLayoutElement::Value(std::string_view name) const {
  const auto* props = LayoutProperties(ClassName);
  if (!props) return nullptr;
  // For Paint of a TGPImage the class's order gives index 12, so only Pairs[12] can answer. The
  // second bound covers an element that holds fewer pairs than its class.
  for (size_t i = 0; i < props->size() && i < Pairs.size(); ++i)
    if ((*props)[i].Name == name) return Pairs[i].first == name ? &Pairs[i].second : nullptr;
  return nullptr;
}

std::vector<std::pair<std::string, std::string>> TLayoutElement::Events() const {
  std::vector<std::pair<std::string, std::string>> events;
  const auto* props = LayoutProperties(ClassName);
  if (!props) return events;
  for (const auto& [name, value] : Pairs) {
    if (value.empty()) continue;
    for (const auto& p : *props)
      if (p.Kind == TLayoutKind::lkEvent && p.Name == name) events.emplace_back(name, value);
  }
  return events;
}

TLayoutFile ReadLayoutStream(const std::string& fileName, TStream& stream, TStreamHeader& header) {
  TLayoutFile file;
  file.Header = ReadStreamHeader(stream);
  // On a mismatch the caller's header is left as it was, since it is overwritten only after this
  // check.
  if (!HeaderSignatureMatches(file.Header, header) || HeaderVersion(file.Header) != kLayoutStreamVersion)
    throw EFLReadHeder(HeaderErrorMessage(fileName));
  header = file.Header;
  if (auto* mission = dynamic_cast<TMissionStream*>(&stream)) mission->Version = HeaderVersion(file.Header);
  ReadStringList(stream, file.Fonts);
  int32_t count = stream.ReadI32();
  for (int32_t i = 0; i < count; ++i) ReadElement(stream, file.Elements.emplace_back(), 1, fileName);
  return file;
}

TLayoutFile ReadLayoutStream(const std::string& fileName, TStream& stream) {
  TStreamHeader header = MakeStreamHeader();
  return ReadLayoutStream(fileName, stream, header);
}

std::vector<uint8_t> WriteLayoutStream(const TLayoutFile& file) {
  ByteWriter out;
  out.Bytes(file.Header.data(), file.Header.size());
  out.I32(static_cast<int32_t>(file.Fonts.size()));
  for (const auto& font : file.Fonts) out.LongString(font);
  out.I32(static_cast<int32_t>(file.Elements.size()));
  for (const auto& element : file.Elements) WriteElement(out, element);
  return out.Take();
}
