// The window message box: a borderless window cut from its picture, with two picture buttons,
// shown modally by the platform layer. It asks the exit question, shows the about text and tells
// the player when the online services or a saved game's subject are missing.
#include "app/message_boxes.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "anim/image_registry.h"
#include "app/local_texts.h"
#include "app/main_form.h"
#include "app/menu_handlers.h"
#include "data/bitmap_codec.h"
#include "data/resource_archive.h"
#include "engine/mouse.h"
#include "platform/picture_message_box.h"
#include "platform/sys/paths.h"
#include "ui/controls.h"
#include "ui/labels.h"

namespace {

// The texts' colour: the amber of the game's screens for the title.
constexpr uint32_t kTitleColour = 0x40B0FF;  // COLORREF of RGB(255, 176, 64)
constexpr int32_t kTextHeight = 14;

// The picture is written only after a successful read, so a failed load leaves the surface with
// what it held before. Bitmaps without width or height count as failures, so a loaded surface can
// be told from an empty one by its width.
bool LoadPicture(TGPResource& archive, const std::string& entry, platform::Surface& picture) {
  std::unique_ptr<TBitmapImage> bitmap;
  if (!archive.ReadBitmap("BMP", entry, bitmap) || !bitmap || bitmap->Width <= 0 || bitmap->Height <= 0)
    return false;
  picture = SurfaceFromBitmap(*bitmap);
  return true;
}

// The installed copy of a font, or the system's when the resource folder has none.
std::string FontFile(const std::string& programFolder, const char* name) {
  const std::string installed =
      platform::JoinPath(platform::JoinPath(platform::JoinPath(programFolder, "Resource"), "Fonts"), name);
  // With the error code, a failing check counts as "not installed" instead of throwing. The
  // fallback path is returned without checking that it exists.
  std::error_code ec;
  if (std::filesystem::exists(installed, ec)) return installed;
  return std::string("/usr/share/fonts/truetype/dejavu/") + name;
}

}  // namespace

// The 208 bytes are 13 tags of four 32-bit values. When the record cannot be read, `rects` stays
// untouched.
bool ReadMessagePositions(TGPResource& archive, std::array<TRect, 13>& rects) {
  uint8_t bytes[kMessagePositionsSize];
  if (!archive.ReadRecord("Cfg", "MsgPos", sizeof bytes, bytes)) return false;
  for (size_t tag = 0; tag < rects.size(); ++tag) {
    int32_t v[4];
    for (size_t i = 0; i < 4; ++i) {
      // Value `i` of a tag lies at 16 * tag + 4 * i: the Top of tag 2 starts at byte 36.
      const uint8_t* p = bytes + 16 * tag + 4 * i;
      // Built byte by byte, lowest first, so the result depends on neither the host's byte order
      // nor alignment: 2C 01 00 00 gives 44 + 256 = 300. The casts come before the shifts to keep
      // the top byte out of a signed int's sign bit.
      v[i] = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                  (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    // Width and height become right and bottom edges: 10, 20, 100, 30 gives 10, 20, 110, 50.
    rects[tag] = TRect{v[0], v[1], v[0] + v[2], v[1] + v[3]};
  }
  return true;
}

std::string MessageString(TGPResource* archive, const char* key, int number, const std::string& language,
                          const std::vector<TFormatArg>& args) {
  if (!archive) return "";
  // Formats twice: here the key, so number 10 in language "409" looks up "Message_10_409", then
  // the text found. This first call is outside the try, so a key pattern that does not fit still
  // throws to the caller.
  const std::string text = archive->ReadString("Strings", Format(key, {int64_t{number}, language}));
  try {
    return Format(text, args);
  } catch (const EFormatError&) {
    return text;
  }
}

void TDlg_Tezbrolin::AboutText(std::vector<std::string>& lines) const {
  lines.push_back(VersionInfo.ProductName);
  lines.emplace_back();
  try {
    // A translated line may not fit its argument. The push happens only once Format has succeeded,
    // so either way exactly one version line is added.
    lines.push_back(Format(LocalText(Archive.get(), "Version_Line", Language, "Version %S"),
                           {VersionInfo.ProductVersion}));
  } catch (const EFormatError&) {
    lines.push_back("Version");
  }
  lines.emplace_back();
  lines.push_back(VersionInfo.LegalCopyright);
  lines.emplace_back();
  lines.emplace_back();
}

int TDlg_Tezbrolin::ShowWindowMessage(int number, int image, const std::vector<TFormatArg>& args,
                                      int buttons) {
  const std::string title = MessageString(Archive.get(), "Title_Message_%D_%S", number, Language);
  std::string text;
  // Message 15 takes its body from the version information and ignores `args`; its title still
  // comes from the archive.
  if (number == 15) {
    std::vector<std::string> lines;
    AboutText(lines);
    for (const auto& line : lines) text += line + "\r\n";
  } else {
    text = MessageString(Archive.get(), "Message_%D_%S", number, Language, args);
  }
  return RunMessageWindow(title, text, Archive.get(), buttons, image, number);
}

int TDlg_Tezbrolin::RunMessageWindow(const std::string& title, const std::string& text, TGPResource* archive,
                                     int buttons, int image, int number) {
  if (!messageWindow_) messageWindow_ = std::make_unique<TDlg_GPMessage>();
  TDlg_GPMessage& window = *messageWindow_;
  window.MessageNumber = number;

  platform::PictureMessageBox box;
  box.Title = title;
  box.Text = text;
  box.TextCentred = number == 15;
  box.OkEnabled = buttons != -1;
  // An odd value adds Cancel: 0 gives OK alone, 1 gives both. The test for -1 is needed because -1
  // % 2 is -1, which would otherwise enable Cancel.
  box.CancelEnabled = buttons != -1 && buttons % 2 != 0;
  box.TextColour = kTitleColour;
  box.FontFile = FontFile(ProgramFolder, "DejaVuSans.ttf");
  box.BoldFontFile = FontFile(ProgramFolder, "DejaVuSans-Bold.ttf");
  box.FontHeight = kTextHeight;
  // Without its picture the window has neither shape nor face: nothing is shown.
  if (!archive || !LoadPicture(*archive, "Acr_MessageBox", box.Background)) {
    // Returns before the guard below exists, so the pointer is shown here directly. Close1Click
    // does not take 0 as a yes.
    ShowGamePointer();
    return 0;
  }
  // Zero width means not loaded yet, so a button picture that failed to load is tried again at the
  // next message.
  if (window.OkPicture.Width() == 0) LoadPicture(*archive, "Win_Button_Ok", window.OkPicture);
  if (window.CancelPicture.Width() == 0) LoadPicture(*archive, "Win_Button_Cancel", window.CancelPicture);
  if (image < 0)
    window.Image = platform::Surface();
  else
    LoadPicture(*archive, "MessageImage_" + std::to_string(image), window.Image);
  box.OkPicture = window.OkPicture;
  box.CancelPicture = window.CancelPicture;
  box.Image = window.Image;

  std::array<TRect, 13> rects;
  // Only the first five tags are used here. Without the record the box keeps its own default
  // rectangles.
  if (ReadMessagePositions(*archive, rects)) {
    box.TitleRect = rects[0];
    box.TextRect = rects[1];
    box.ImageRect = rects[2];
    box.OkRect = rects[3];
    box.CancelRect = rects[4];
  }

  // The pointer drawn by the game would stand still under the window; the system's is used.
  HideGamePointer();
  // The destructor brings the pointer back on every way out, an exception from the modal call
  // included.
  struct PointerBack {
    TDlg_Tezbrolin* form;
    ~PointerBack() { form->ShowGamePointer(); }
  } pointerBack{this};
  return platform::RunPictureMessageBox(box, DXDrawGP.get());
}

void TDlg_Tezbrolin::Close1Click() {
  if (ShowWindowMessage(10, 10, {}, 1) == 1) Terminate();
}

void TDlg_Tezbrolin::HideGamePointer() {
  if (Kernel && Kernel->Mouse) Kernel->Mouse->Hide();
}

void TDlg_Tezbrolin::ShowGamePointer() {
  if (Kernel && Kernel->Mouse) Kernel->Mouse->Show(nullptr);
}
// ---- the in-game message screen ----

void TDlg_Tezbrolin::ShowGameMessage(int number, int image, const std::vector<TFormatArg>& args,
                                     std::function<void()> onOk, std::function<void()> onHide) {
  const std::string key = Format("Message_%D_%S", {int64_t{number}, Language});
  // Only the body text decides: when it is missing, both callbacks run at once, OK first, so
  // whatever waits on the message still goes on.
  if (!Archive || !Archive->Locate("Strings", key)) {
    if (onOk) onOk();
    if (onHide) onHide();
    return;
  }
  // The texts are resolved now, so a message that has to wait keeps the language it was asked for
  // in.
  const TMessageScreenText message{MessageString(Archive.get(), "Title_Message_%D_%S", number, Language),
                                   MessageString(Archive.get(), "Message_%D_%S", number, Language, args),
                                   "MessageImage_" + std::to_string(image),
                                   Format("Message_%D.mid", {int64_t{number}})};
  ShowMessageScreen(message, std::move(onOk), std::move(onHide));
}

void TDlg_Tezbrolin::MessageScreenHidden() {
  // The screen is hidden again later without being shown (a menu coming up hides every screen):
  // what follows a message runs once.
  if (!messageShown_) return;
  // Cleared before the callback runs, so that `onHide` can show a message of its own at once
  // instead of queueing it.
  messageShown_ = false;
  // The member is emptied before the call; a callback stored by a message shown from within
  // `onHide` is therefore not lost.
  if (const std::function<void()> onHide = std::exchange(shownMessageHide_, nullptr)) onHide();
  // If `onHide` put up another message, the queue waits until that one is hidden in turn.
  if (messageShown_ || waitingMessages_.empty()) return;
  TWaitingMessage next = std::move(waitingMessages_.front());
  waitingMessages_.pop_front();
  ShowMessageScreen(next.Message, std::move(next.OnOk), std::move(next.OnHide));
}

void TDlg_Tezbrolin::ShowMessageScreen(const TMessageScreenText& message, std::function<void()> onOk,
                                       std::function<void()> onHide) {
  auto* screen = Kernel ? dynamic_cast<TGPForm*>(Kernel->FindInterface("MessageBox")) : nullptr;
  if (!screen || !Menus) {
    if (onOk) onOk();
    if (onHide) onHide();
    return;
  }
  if (messageShown_) {
    // Waiting messages are shown in the order they were asked for, one per hiding: with A on
    // screen and B and C waiting, hiding A brings up B and leaves C queued.
    waitingMessages_.push_back({message, std::move(onOk), std::move(onHide)});
    return;
  }
  messageShown_ = true;
  // Every showing sets both buttons and what follows the message afresh: what an earlier message
  // asked for (ending the game on OK, say) never carries over to the next.
  shownMessageHide_ = std::move(onHide);
  // The screen outlives each message, so the hook is set only when it is not already this form's.
  if (screen->OnGPHide.Owner() != this)
    screen->OnGPHide = TNotifyEvent([this](TObject*) { MessageScreenHidden(); }, this);
  if (auto* label = dynamic_cast<TGPLabel*>(screen->FindInterface("Ed_Text"))) label->Text = message.Text;
  if (auto* label = dynamic_cast<TGPLabel*>(screen->FindInterface("Ed_Title"))) label->Text = message.Title;
  if (auto* picture = dynamic_cast<TGPImage*>(screen->FindInterface("Image_Message")))
    picture->SetPaint(message.Picture);
  Kernel->PlayMusic(message.Music, false, 0);
  const TNotifyEvent close(Menus.get(), &TMenuHandlers::On_Link_OnClick_Concel);
  // The lambda keeps its own copies, as it runs long after this function has returned. The close
  // handler goes first, then `onOk`; without an `onOk` both buttons do the same.
  const TNotifyEvent ok = onOk ? TNotifyEvent([close, onOk](TObject* sender) {
    close(sender);
    onOk();
  })
                               : close;
  if (auto* button = screen->FindInterface("Ok_Message")) button->OnGPMouseDown = ok;
  if (auto* button = screen->FindInterface("Cancel_Message")) button->OnGPMouseDown = close;
  // Comes last, when texts, picture and buttons already belong to this message.
  Kernel->InterfaceCommand("MessageBox", 0);
}
