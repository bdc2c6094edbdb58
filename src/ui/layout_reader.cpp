/*
 * Turns a stored screen layout into live elements. LoadScreens positions the archive, the stream
 * reader parses the layout, and each top-level record is built under the kernel, with its children
 * built recursively under it. A map from class name to property table and constructor decides
 * which classes a layout may hold. Each new element gets its values and event handlers before its
 * children are created, and a bad record ends the whole load with an exception.
 */
#include "ui/layout_reader.h"

#include <functional>
#include <map>

#include "anim/formats/picture_set.h"
#include "anim/picture_loading.h"
#include "data/resource_archive.h"
#include "data/streams.h"
#include "engine/kernel.h"
#include "ui/controls.h"
#include "ui/grid.h"
#include "ui/handler_table.h"
#include "ui/labels.h"

namespace {

// Screen elements are created with this class value.
constexpr int32_t kLayoutIDClass = 200;

struct TLayoutClass {
  const TPropertyTable& (*Table)();
  std::function<TGPBaseInterface*(TObject*)> Create;
};

// T needs a static Table() and a constructor taking the parent and the class value. The returned
// pointer carries no ownership, as the element belongs to the parent it was created under.
template <class T>
TLayoutClass Entry() {
  return TLayoutClass{&T::Table,
                      [](TObject* parent) -> TGPBaseInterface* { return new T(parent, kLayoutIDClass); }};
}

// The transparent comparison lets find() take a string_view without building a string. A new
// element class becomes available to layouts by an entry here.
const std::map<std::string, TLayoutClass, std::less<>>& LayoutClasses() {
  static const std::map<std::string, TLayoutClass, std::less<>> classes = {
      {"TGPForm", Entry<TGPForm>()},           {"TGPLabel", Entry<TGPLabel>()},
      {"TGPButton", Entry<TGPButton>()},       {"TGPCheckBox", Entry<TGPCheckBox>()},
      {"TGPTrackBar", Entry<TGPTrackBar>()},   {"TGPCustomGrid", Entry<TGPCustomGrid>()},
      {"TGPEdit", Entry<TGPEdit>()},           {"TGPImage", Entry<TGPImage>()},
      {"TGPRollImage", Entry<TGPRollImage>()},
  };
  return classes;
}

}  // namespace

const TPropertyTable* InterfaceClassTable(std::string_view className) {
  auto it = LayoutClasses().find(className);
  return it == LayoutClasses().end() ? nullptr : &it->second.Table();
}

TGPBaseInterface* CreateInterfaceElement(std::string_view className, TObject* parent) {
  auto it = LayoutClasses().find(className);
  return it == LayoutClasses().end() ? nullptr : it->second.Create(parent);
}

void ApplyLayoutRecord(TGPBaseInterface& element, const TLayoutElement& record,
                       const THandlerTable* handlers) {
  const TPropertyTable& table = element.PublishedProperties();
  const auto& props = table.Properties();
  // Index i walks both lists together and stops at the shorter one. If the class order is Left,
  // Top and the record holds Top, Left, neither value is set; properties beyond the record's end
  // keep their defaults.
  for (size_t i = 0; i < props.size() && i < record.Pairs.size(); ++i) {
    const TPropertyInfo& p = props[i];
    const auto& [name, value] = record.Pairs[i];
    // Events are bound in the second loop. Object properties are skipped altogether, which is why
    // a label's font is set through shortcuts such as FontName.
    if (p.Kind == TPropertyKind::Method || p.Kind == TPropertyKind::Class) continue;
    if (name != p.Name || value.empty()) continue;
    if (!SetPropertyPath(element, p.Name, value) && p.Kind != TPropertyKind::Float)
      throw EReadError("'" + value + "' is not a valid value of " + record.ClassName + "." + p.Name);
  }
  for (const auto& [name, value] : record.Pairs) {
    if (value.empty()) continue;
    const TPropertyInfo* p = table.Find(name);
    // The extra name comparison holds an event to its exact spelling, whatever Find accepts.
    if (p == nullptr || p->Kind != TPropertyKind::Method || p->Name != name || !p->Set) continue;
    // A null table is allowed: the events stay unbound and nothing is reported.
    if (handlers == nullptr) continue;
    if (handlers->Find(value) == nullptr) {
      handlers->ReportMissing(value);
      continue;
    }
    // The binding refers to the handler table by address, together with the handler's name.
    p->Set(element, TMethodBinding{const_cast<THandlerTable*>(handlers), value});
  }
}

TGPBaseInterface* BuildLayoutElement(const TLayoutElement& record, TObject* parent,
                                     const THandlerTable* handlers) {
  TGPBaseInterface* element = CreateInterfaceElement(record.ClassName, parent);
  if (element == nullptr) throw EFLReadHeder("Unknown element class \"" + record.ClassName + "\"");
  ApplyLayoutRecord(*element, record, handlers);
  // Record order matters beyond drawing: an element's generated name contains the number of
  // children its target has.
  for (const TLayoutElement& child : record.Children) BuildLayoutElement(child, element, handlers);
  return element;
}

TBaseInterfacesStream::TBaseInterfacesStream(const std::string& fileName, TGPResource* archive,
                                             const THandlerTable* owner, TGPKernel* kernel,
                                             TStreamHeader& header, uint16_t mode)
    : FileName(fileName), Kernel(kernel), Owner(owner) {
  // Tested before the file is opened, since every element built below needs the kernel as its
  // parent.
  if (kernel == nullptr) throw EFLInterfacesCreat("Ошибка создания Interfaces aKernel = nil");
  std::unique_ptr<TFileStream> file;
  // The file lives until the constructor ends, as `stream` refers to it; with an archive it stays
  // null and `mode` is not used.
  if (archive == nullptr) file = std::make_unique<TFileStream>(fileName, mode);
  TStream& stream = archive != nullptr ? static_cast<TStream&>(*archive) : *file;
  TLayoutFile layout = ReadLayoutStream(fileName, stream, header);
  Header = layout.Header;
  Version = HeaderVersion(layout.Header);
  Fonts = std::move(layout.Fonts);
  if (archive == nullptr) {
    const std::string pictureSet = HeaderPictureSet(layout.Header);
    if (!pictureSet.empty()) LoadPictureSet(ResourceFolder() + pictureSet, nullptr);
  }
  for (const TLayoutElement& record : layout.Elements)
    Elements.push_back(BuildLayoutElement(record, kernel, owner));
}

bool LoadScreens(TGPKernel& kernel, TGPResource& archive, const THandlerTable& handlers) {
  // Locate leaves the archive at the layout, where the reader starts, so nothing may move the
  // position in between.
  if (!archive.Locate("Forms", "GPInterface")) return false;
  // The layout stream's own signature and version, as every layout carries them.
  TStreamHeader header = MakeStreamHeader(kLayoutStreamVersion);
  TBaseInterfacesStream reader("GPInterface", &archive, &handlers, &kernel, header, 2);
  // The font names must be in the kernel's list before InstallFonts runs. The reader is local, but
  // its elements outlive it because it only points to them.
  kernel.MergeFontList(reader.Fonts);
  kernel.InstallFonts();
  // Every screen waits hidden until it is shown; a screen shown over another draws the visible
  // ones behind it.
  for (TGPStructure* screen : reader.Elements)
    if (screen != nullptr) screen->Visible = false;
  return true;
}
