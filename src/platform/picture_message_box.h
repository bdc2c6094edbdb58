#pragma once
#include <cstdint>
#include <string>

#include "platform/surface.h"
#include "platform/sys/geometry.h"

namespace platform {

class Display;

// A message window without a border whose outline is cut from its picture: every pixel of
// `Background` that has the colour of its pixel (1, 1) lies outside the window. Two picture
// buttons (strips of four frames top to bottom: normal, disabled, pressed, under the pointer)
// answer it. The buttons and the message picture leave out their pixels of `PictureKey`, as every
// picture of the game does. Rectangles are in the window's own coordinates.
struct PictureMessageBox {
  Surface Background;
  Surface OkPicture;
  Surface CancelPicture;
  Surface Image;  // the message picture; empty for none
  Color565 PictureKey = Rgb565(255, 0, 255);
  std::string Title;
  std::string Text;
  bool TextCentred = false;
  TRect TitleRect{195, 13, 348, 26};
  TRect TextRect{183, 57, 362, 218};
  TRect ImageRect{0, 1, 110, 103};
  TRect OkRect{238, 245, 287, 286};
  TRect CancelRect{371, 22, 420, 63};
  bool OkEnabled = true;
  bool CancelEnabled = true;
  uint32_t TextColour = 65408;  // a COLORREF (0x00BBGGRR)
  std::string FontFile;         // TrueType file for the title (bold) and the text
  std::string BoldFontFile;
  int32_t FontHeight = 11;  // character height of the text in pixels
};

// The answers of the window.
enum MessageAnswer : int { maNone = 0, maOk = 1, maCancel = 2 };

// Shows the window modally over `owner` and waits for a button: maOk or maCancel, or maNone
// when no window can be shown. On the headless backend the answer is the next one of the
// display's input script (its queued message answers); without one it is OK when OK is
// enabled. Enter answers OK and Escape Cancel, each only while its button is enabled.
int RunPictureMessageBox(const PictureMessageBox& box, Display* owner);

}  // namespace platform
