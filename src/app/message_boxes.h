#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/format.h"
#include "platform/surface.h"
#include "platform/sys/geometry.h"

class TGPResource;

// What the window message box keeps between messages: the main form creates it on first use
// and keeps it for the rest of the run. The button pictures are loaded once; the message
// picture keeps what it showed when the next one cannot be loaded.
struct TDlg_GPMessage {
  int32_t MessageNumber = 0;
  platform::Surface OkPicture;
  platform::Surface CancelPicture;
  platform::Surface Image;
};

// Tags 0 to 12 of the "MsgPos" record (section "Cfg"): Left, Top, Width, Height each, as
// rectangles; false when the record is missing.
constexpr size_t kMessagePositionsSize = 208;
bool ReadMessagePositions(TGPResource& archive, std::array<TRect, 13>& rects);

// The text of a numbered message: the "Strings" entry `key` ("Message_%D_%S" and the like,
// formatted with the number and the language) filled with `args`; a text that does not fit its
// arguments is kept as it stands; empty when the entry is missing.
std::string MessageString(TGPResource* archive, const char* key, int number, const std::string& language,
                          const std::vector<TFormatArg>& args = {});
