/*
 * Checks the platform layer without a window: the table from SDL scancodes to virtual-key codes,
 * the choice of a backend by environment variable, and the headless display together with the
 * input state that follows its events. Tests push events into the display, take them out with
 * WaitEvent and then read Input. The backend tests change variables of the whole process and end
 * by naming the headless backend again, which later tests in the same run then find.
 */
#include <SDL_scancode.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>

#include "platform/backend.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"
#include "platform/sdl/sdl_keymap.h"

namespace platform {
namespace {

Event Make(Event::Kind type, uint16_t key = 0, uint8_t button = 0, int32_t x = 0, int32_t y = 0) {
  Event e;
  e.Type = type;
  e.Key = key;
  e.Button = button;
  e.X = x;
  e.Y = y;
  return e;
}

TEST(KeyTable, MapsScancodesToVirtualKeys) {
  struct Case {
    SDL_Scancode scancode;
    uint16_t vk;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, 65},
      {SDL_SCANCODE_Z, 90},
      {SDL_SCANCODE_0, 48},
      {SDL_SCANCODE_1, 49},
      {SDL_SCANCODE_9, 57},
      {SDL_SCANCODE_F1, 112},
      {SDL_SCANCODE_F12, 123},
      {SDL_SCANCODE_F13, 124},
      {SDL_SCANCODE_F15, 126},
      {SDL_SCANCODE_LEFT, 37},
      {SDL_SCANCODE_UP, 38},
      {SDL_SCANCODE_RIGHT, 39},
      {SDL_SCANCODE_DOWN, 40},
      {SDL_SCANCODE_LSHIFT, 16},
      {SDL_SCANCODE_RSHIFT, 16},
      {SDL_SCANCODE_LCTRL, 17},
      {SDL_SCANCODE_RALT, 18},
      {SDL_SCANCODE_SPACE, 32},
      {SDL_SCANCODE_RETURN, 13},
      {SDL_SCANCODE_KP_ENTER, 13},
      {SDL_SCANCODE_ESCAPE, 27},
      {SDL_SCANCODE_BACKSPACE, 8},
      {SDL_SCANCODE_TAB, 9},
      {SDL_SCANCODE_DELETE, 46},
      {SDL_SCANCODE_KP_MULTIPLY, 106},
      {SDL_SCANCODE_KP_PLUS, 107},
      {SDL_SCANCODE_KP_MINUS, 109},
      {SDL_SCANCODE_KP_PERIOD, 110},
      {SDL_SCANCODE_KP_DIVIDE, 111},
      {SDL_SCANCODE_KP_0, 96},
      {SDL_SCANCODE_KP_9, 105},
      {SDL_SCANCODE_PAUSE, 19},
      {SDL_SCANCODE_PRINTSCREEN, 44},
      {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VkFromScancode(c.scancode), c.vk) << "scancode " << c.scancode;
  // One below and one past the scancode range: both must give 0 and not read outside a table.
  EXPECT_EQ(VkFromScancode(-1), 0);
  EXPECT_EQ(VkFromScancode(SDL_NUM_SCANCODES), 0);
  // The main table gives both shifts 16; this one tells the sides apart and gives 0 for a key that
  // has none.
  EXPECT_EQ(SideVkFromScancode(SDL_SCANCODE_RSHIFT), 161);
  EXPECT_EQ(SideVkFromScancode(SDL_SCANCODE_A), 0);
}

TEST(KeyTable, NoTwoUnrelatedKeysShareACode) {
  // Only the documented pairs (both shifts, both controls, both alts, both enters, keypad
  // decimal and period, the two backslash keys) may give the same code.
  std::map<uint16_t, int> uses;
  // Code 0 means no key and is left out of the count, or the unmapped scancodes would pile up
  // under it.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
    if (uint16_t vk = VkFromScancode(s)) ++uses[vk];
  for (const auto& [vk, n] : uses) EXPECT_LE(n, 2) << "code " << vk;
}

TEST(Backends, EnvironmentPicksTheHeadlessBackend) {
  ASSERT_EQ(setenv("TEZBROLIN_BACKEND", "headless", 1), 0);
  auto display = CreateDisplay("Tezbrolin");
  ASSERT_NE(display, nullptr);
  EXPECT_STREQ(display->BackendName(), "headless");
  EXPECT_EQ(display->GetSurface().Width(), 800);
  EXPECT_EQ(display->GetSurface().Height(), 600);
  EXPECT_FALSE(display->CanShowMessageBox());
  ASSERT_EQ(setenv("TEZBROLIN_BACKEND", "no-such-backend", 1), 0);
  // An unknown name gives no display at all, with no fall-back to another backend.
  EXPECT_EQ(CreateDisplay("Tezbrolin"), nullptr);
  ASSERT_EQ(setenv("TEZBROLIN_BACKEND", "headless", 1), 0);
}

TEST(Backends, WithoutANameOnlyABackendThatShowsAWindowIsChosen) {
  // No desktop and no name: nothing starts, rather than a game that nobody can see.
  ASSERT_EQ(unsetenv("TEZBROLIN_BACKEND"), 0);
  const char* display = std::getenv("DISPLAY");
  // Copied, because the text getenv points to may not survive the unsetenv below.
  const std::string saved = display ? display : "";
  ASSERT_EQ(unsetenv("DISPLAY"), 0);
  // Wayland clients fall back to a default socket when this is unset, so a name with no socket
  // behind it is set instead.
  ASSERT_EQ(setenv("WAYLAND_DISPLAY", "tezbrolin-test-no-such-socket", 1), 0);
  EXPECT_EQ(CreateDisplay("Tezbrolin"), nullptr);
  unsetenv("WAYLAND_DISPLAY");
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_EQ(setenv("TEZBROLIN_BACKEND", "headless", 1), 0);
  for (const Backend& b : Backends()) EXPECT_EQ(b.OnlyWhenNamed, b.Name == std::string("headless")) << b.Name;
}

TEST(HeadlessDisplay, InjectedEventsDriveKeysMouseAndFocus) {
  HeadlessDisplay d("t", 800, 600, "");
  Input input(&d);
  const TPoint origin = d.ClientOrigin();
  d.PushEvent(Make(Event::Kind::KeyDown, 37));
  d.PushEvent(Make(Event::Kind::MouseDown, 0, 1, 10, 20));
  Event e;
  ASSERT_TRUE(d.WaitEvent(e, 0));
  EXPECT_EQ(e.Type, Event::Kind::KeyDown);
  EXPECT_TRUE(input.KeyHeld(37));
  EXPECT_FALSE(input.KeyHeld(38));
  ASSERT_TRUE(d.WaitEvent(e, 0));
  // Button 1 of the event is the right one.
  EXPECT_EQ(input.MouseButtons(), ssRight);
  // Events carry client coordinates; MousePosition gives screen ones, so the client origin is
  // added.
  EXPECT_EQ(input.MousePosition(), (TPoint{origin.X + 10, origin.Y + 20}));
  EXPECT_FALSE(input.Joystick().Present);
  // Losing the focus forgets held keys and buttons: their releases go to another window.
  d.PushEvent(Make(Event::Kind::FocusLost));
  ASSERT_TRUE(d.WaitEvent(e, 0));
  EXPECT_FALSE(d.HasFocus());
  EXPECT_FALSE(input.KeyHeld(37));
  EXPECT_EQ(input.MouseButtons(), 0);
  EXPECT_FALSE(d.WaitEvent(e, 0));
  // A code far above the virtual keys must read as not held.
  EXPECT_FALSE(input.KeyHeld(60000));
}

TEST(HeadlessDisplay, WritesPresentedFramesAsBitmaps) {
  const std::string folder = std::string(TZB_TEST_TMP) + "/headless_frames";
  // Frames left by an earlier run would make the checks below pass without a write.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  HeadlessDisplay d("t", 16, 8, folder);
  d.GetSurface().Fill(Rgb565(255, 255, 255));
  d.Present();
  d.Present();
  EXPECT_EQ(d.FramesPresented(), 2u);
  EXPECT_TRUE(std::filesystem::exists(folder + "/frame_000001.bmp"));
  // 54 bytes of headers and 384 of pixels. A row is 16 * 3 = 48 bytes, a multiple of 4, so the
  // format adds no padding; another width could change this sum.
  EXPECT_EQ(std::filesystem::file_size(folder + "/frame_000002.bmp"), 54u + 16u * 8u * 3u);
}

TEST(HeadlessDisplay, HideAndRestoreFollowVisibility) {
  HeadlessDisplay d("t", 8, 8, "");
  EXPECT_FALSE(d.IsVisible());  // hidden until the form shows it
  d.Show();
  EXPECT_TRUE(d.IsVisible());
  d.Hide();
  EXPECT_FALSE(d.IsVisible());
  d.Restore();
  EXPECT_TRUE(d.IsVisible());
}

}  // namespace
}  // namespace platform
