// A still menu screen: the cost of a kernel tick when nothing on it changed (no frame is drawn)
// against the cost of drawing it again, and the layered text that a redraw spends most on.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "anim/image_registry.h"
#include "engine/kernel.h"
#include "engine/mouse.h"
#include "platform/fonts.h"
#include "platform/headless/headless_display.h"
#include "ui/controls.h"
#include "ui/labels.h"

namespace {

// A menu of a background, six buttons with their captions and a title.
struct Menu {
  // Pictures are registered under the names that the controls' Paint fields use, and the form's
  // Name is the string later passed to ShowInterface, so each pair must be changed together.
  Menu() {
    platform::Fonts::System().UseFolder("/usr/share/fonts/truetype/dejavu");
    display = std::make_unique<platform::HeadlessDisplay>("bench", 800, 600, "");
    kernel = std::make_unique<TGPKernel>(display.get(), nullptr, nullptr);
    kernel->Mouse = std::make_unique<TGPMouse>(kernel.get(), 0);
    kernel->RunInBackground = true;
    platform::Surface back(800, 600);
    back.Fill(platform::Rgb565(20, 30, 80));
    kernel->FormImages->Add("back", std::move(back), 800, 600, false, 0);
    // The sheet is 960 pixels wide but registered with a 240 x 50 pattern, so it has room for four
    // button patterns side by side.
    platform::Surface button(4 * 240, 50);
    button.Fill(platform::Rgb565(90, 90, 160));
    kernel->FormImages->Add("button", std::move(button), 240, 50, false, 0);
    auto* form = new TGPForm(kernel.get(), 200);
    form->Name = "MainPanel";
    form->Paint = "back";
    form->PatternWidth = 800;
    form->PatternHeight = 600;
    auto* title = new TGPLabel(form, 200);
    title->Text = "Тезбролин";
    title->Left = 200;
    title->Top = 40;
    title->PatternWidth = 400;
    title->PatternHeight = 80;
    title->Alignment = gaCenter;
    title->Font->Size = 60;
    title->Font->Copies = 4;
    title->Font->DX = 1;
    title->Font->DY = 1;
    // Buttons are 50 high at a step of 65, which leaves 15 pixels between them. Each caption
    // starts 10 below its button's top and is 40 high, so both end on the same line: for i = 5,
    // 485 + 50 = 495 + 40 = 535.
    for (int i = 0; i < 6; ++i) {
      auto* b = new TGPButton(form, 200);
      b->Paint = "button";
      b->PatternWidth = 240;
      b->PatternHeight = 50;
      b->Left = 280;
      b->Top = 160 + 65 * i;
      auto* caption = new TGPLabel(form, 200);
      caption->Text = "Пункт меню " + std::to_string(i + 1);
      caption->Left = 280;
      caption->Top = 170 + 65 * i;
      caption->PatternWidth = 240;
      caption->PatternHeight = 40;
      caption->Alignment = gaCenter;
      caption->Font->Size = 24;
      caption->Font->Copies = 2;
      caption->Font->DX = 1;
    }
    kernel->ShowInterface("MainPanel", nullptr);
    kernel->Timer.SetEnabled(true);
    for (int i = 0; i < 8; ++i) kernel->Tick();  // shown, and its labels past their first draws
  }
  // The kernel was built with a raw pointer to the display, so it has to go first.
  ~Menu() { kernel.reset(); }

  // Declared before the kernel, so the display also outlives it when members are destroyed in
  // reverse order.
  std::unique_ptr<platform::HeadlessDisplay> display;
  std::unique_ptr<TGPKernel> kernel;
};

void BM_StillMenuTick(benchmark::State& state) {
  Menu menu;
  // Taken after the constructor's eight ticks, so the counter covers only frames presented by the
  // measured ones.
  const uint32_t before = menu.display->FramesPresented();
  for (auto _ : state) menu.kernel->Tick();
  state.counters["frames"] = menu.display->FramesPresented() - before;
}
BENCHMARK(BM_StillMenuTick);

void BM_RedrawnMenuTick(benchmark::State& state) {
  Menu menu;
  const uint32_t before = menu.display->FramesPresented();
  for (auto _ : state) {
    // Without this the loop would time the same idle tick as BM_StillMenuTick.
    menu.kernel->Invalidate();
    menu.kernel->Tick();
  }
  state.counters["frames"] = menu.display->FramesPresented() - before;
}
BENCHMARK(BM_RedrawnMenuTick);

void BM_LayeredTitle(benchmark::State& state) {
  // No Menu is built here, so the font folder has to be set again.
  platform::Fonts::System().UseFolder("/usr/share/fonts/truetype/dejavu");
  platform::Surface surface(800, 600);
  TGPFont font;
  font.Name = "Arial";
  font.Size = 60;
  font.Copies = static_cast<uint8_t>(state.range(0));
  font.DX = 1;
  font.DY = 1;
  // The bounds match the menu title's. The surface is not cleared between passes, so only the text
  // is timed, drawn over itself.
  for (auto _ : state) DrawLayeredText(surface, font, Bounds(200, 40, 400, 80), "Тезбролин", gaCenter, true);
}
BENCHMARK(BM_LayeredTitle)->Arg(1)->Arg(4);

}  // namespace
