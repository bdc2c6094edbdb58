#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "levels/layout_stream.h"

class TGPBaseInterface;
class TGPKernel;
class TGPResource;
class TObject;
class THandlerTable;
class TPropertyTable;

// The published-property table of a screen element class that a layout may hold; nullptr for
// any other name. Its order is the order of the class's name/value pairs in a layout.
const TPropertyTable* InterfaceClassTable(std::string_view className);
// A new element of that class under `parent` (an element, or the kernel for a screen), created
// with the layout's class value 200; nullptr for a class a layout cannot hold.
TGPBaseInterface* CreateInterfaceElement(std::string_view className, TObject* parent);

// Sets an element from its layout record: a value pair applies only where its name stands in
// the class's order (a misplaced pair is dropped) and an empty value leaves the property as it
// is; an event pair binds by its own name wherever it stands, to the handler of that name in
// `handlers`. A handler the table lacks binds nothing and is reported once on standard error.
// A value the property cannot take raises EReadError, except floats, which ignore it.
void ApplyLayoutRecord(TGPBaseInterface& element, const TLayoutElement& record,
                       const THandlerTable* handlers);
// Creates the element of a record with its children under `parent`, records first to last.
TGPBaseInterface* BuildLayoutElement(const TLayoutElement& record, TObject* parent,
                                     const THandlerTable* handlers);

// Reads the screen layout and builds every screen with its elements, which belong to the kernel
// from then on. With an archive the archive is read at its position ("Forms"/"GPInterface");
// otherwise the file is opened with `mode` and its picture set is loaded before any element is
// made. The caller hands Fonts to the kernel.
class TBaseInterfacesStream {
 public:
  TBaseInterfacesStream(const std::string& fileName, TGPResource* archive, const THandlerTable* owner,
                        TGPKernel* kernel, TStreamHeader& header, uint16_t mode);

  std::string FileName;
  std::vector<std::string> Fonts;
  std::vector<TGPBaseInterface*> Elements;  // the screens; not owned
  int32_t Version = 0;
  TGPKernel* Kernel = nullptr;
  const THandlerTable* Owner = nullptr;
  TStreamHeader Header{};
};

// The game's screens: reads the main archive's layout ("Forms"/"GPInterface") with the handlers,
// hands its font list to the kernel and installs the fonts. False when the archive holds no
// layout; errors of a layout that cannot be read reach the caller.
bool LoadScreens(TGPKernel& kernel, TGPResource& archive, const THandlerTable& handlers);
