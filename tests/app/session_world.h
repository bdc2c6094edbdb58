#pragma once
// A game of the shipped Testfield subject on the headless backend, played through the session
// as the program does, with the messages it asks for recorded instead of shown. The kernel makes
// a fresh world for each test; the members end in reverse order, the session before its kernel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/formats/class_descriptions.h"
#include "app/game_record.h"
#include "app/game_session.h"
#include "data/random.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "engine/prizes.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"

class SessionWorld : public ::testing::Test {
 protected:
  SessionWorld() : display("test", 800, 600, ""), input(&display) {
    SetRandomSeed(7);
    kernel = std::make_unique<TGPKernel>(&display, nullptr, &input);
    InstallOrders();
    kernel->Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
    kernel->RunInBackground = true;
    kernel->Timer.SetActive(false);
    TSessionHost host;
    host.ShowGameMessage = [this](int32_t number, int32_t, const std::vector<std::string>&,
                                  std::function<void()> onOk, std::function<void()> onHide) {
      messages.push_back(number);
      if (confirmMessages && onOk) onOk();
      if (confirmMessages && onHide) onHide();
    };
    session =
        std::make_unique<TGameSession>(*kernel, std::string(TZB_BIN_DIR) + "/Resource", std::move(host));
  }
  // A new game of Testfield at the difficulty, from level 0.
  void NewGame(int32_t difficulty, int32_t level = 0) {
    session->StartLevelNumber = level;
    session->PlaySubject("Testfield.ig", difficulty, "Tester");
    ASSERT_TRUE(kernel->LevelStream) << "Testfield.ig is packed by the build";
  }

  int32_t Field(TGPField* field) const {
    const TFieldValue v = GetFieldValue(field);
    return std::holds_alternative<int32_t>(v) ? std::get<int32_t>(v) : 0;
  }
  TGPNation& Nation(int32_t n) { return *kernel->GetNation(n); }
  TGPObject* FirstBall() {
    return Nation(nnBalls).Objects.Empty() ? nullptr : static_cast<TGPObject*>(Nation(nnBalls).Objects[0]);
  }
  // Runs whole kernel ticks (input, world, commands).
  void Ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) kernel->Tick();
  }
  void Key(uint16_t vk, bool down) {
    platform::Event e;
    e.Type = down ? platform::Event::Kind::KeyDown : platform::Event::Kind::KeyUp;
    e.Key = vk;
    display.PushEvent(e);
    platform::Event out;
    while (display.WaitEvent(out, 0)) {
    }
  }

  platform::HeadlessDisplay display;
  platform::Input input;
  std::unique_ptr<TGPKernel> kernel;
  std::unique_ptr<TGameSession> session;
  std::vector<int32_t> messages;
  bool confirmMessages = true;
};
