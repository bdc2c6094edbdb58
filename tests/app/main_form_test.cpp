/*
 * Runs the main form on a headless display and checks how starting, hiding, focus changes, system
 * messages and teardown act on window, cursor and kernel. The fixture gives the form its display,
 * input and archive and then starts the engine, so its tests begin with a running kernel in the
 * main interface. They change the kernel's condition or timer, or call a form handler, and read
 * the effect from the display. Two tests need no fixture: the start with an incomplete archive and
 * the parsing of the start level.
 */
#include "app/main_form.h"

#include <gtest/gtest.h>

#include "data/resource_archive.h"
#include "platform/headless/headless_display.h"
#include "platform/sys/build_info.h"

namespace {

// A form whose engine runs on the headless display with the shipped main archive, as FormCreate
// leaves it on a machine that passed the checks.
class MainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    Start(std::make_unique<TGPResource>(
        std::string(TZB_BIN_DIR) + "/Resource/" + platform::build::MainArchive, fmOpenReadShared));
    ASSERT_FALSE(form_.Terminated());
  }

  void Start(std::unique_ptr<TGPResource> archive) {
    auto display = std::make_unique<platform::HeadlessDisplay>("t", 800, 600, "");
    // The raw pointer has to be taken before the move below, which leaves display null. Input is
    // built on it too, so the display comes first.
    headless_ = display.get();
    form_.DXDrawGP = std::move(display);
    form_.Input = std::make_unique<platform::Input>(headless_);
    form_.Archive = std::move(archive);
    ASSERT_EQ(form_.Archive->Status, TGPResource::kStatusOpen);
    form_.StartEngine();
    ASSERT_NE(form_.Kernel, nullptr);
  }

  TDlg_Tezbrolin form_;
  // Borrowed: form_.DXDrawGP owns the display, so this is valid only as long as the form keeps it.
  platform::HeadlessDisplay* headless_ = nullptr;
};

// Without its screens the program has nothing to show: it says so and ends.
TEST(MainFormStart, AnArchiveWithoutTheScreenLayoutEndsTheProgram) {
  TArchiveWriter writer;
  // The archive itself is valid and opens; it merely lacks the screens, so the failure comes from
  // the missing layout and not from a damaged file.
  writer.AddEntry("Strings", "Title", {'T'});
  TDlg_Tezbrolin form(std::make_unique<platform::HeadlessDisplay>("t", 800, 600, ""));
  form.Input = std::make_unique<platform::Input>(form.DXDrawGP.get());
  form.Archive = std::make_unique<TGPResource>(std::make_unique<TMemoryStream>(writer.Build()), "test.bif");
  form.StartEngine();
  EXPECT_TRUE(form.Terminated());
  // The kernel still exists after the failed start; only its main panel is missing.
  EXPECT_EQ(form.Kernel->FindInterface("MainPanel"), nullptr);
}

TEST_F(MainForm, EngineStartsInTheMainInterfaceWithItsTimer) {
  EXPECT_TRUE(form_.EngineStarted);
  EXPECT_EQ(form_.Kernel->Condition, ck_MainInterface);
  EXPECT_TRUE(form_.Kernel->Timer.Enabled());
  EXPECT_EQ(form_.Kernel->Timer.Interval(), 17u);
  EXPECT_TRUE(headless_->IsVisible());
  TGPKernel* first = form_.Kernel.get();
  form_.StartEngine();  // a second start does nothing
  EXPECT_EQ(form_.Kernel.get(), first);
}

TEST_F(MainForm, CursorIsConfinedOnlyInPlayAndOnlyWithMouseCapture) {
  struct Case {
    bool capture;
    TConditionKernel condition;
    bool confinedBefore;
    bool confinedAfter;
  };
  // Play confines the cursor if capture is on, and the end of a life keeps whatever was set
  // before, hence its two rows. The other conditions listed release it.
  const Case cases[] = {
      {true, ck_Play, false, true},      {false, ck_Play, false, false},
      {true, ck_EndLife, true, true},    {true, ck_EndLife, false, false},
      {true, ck_Interface, true, false}, {true, ck_MainInterface, true, false},
      {true, ck_EndGames, true, false},  {true, ck_Designer, true, false},
  };
  for (const Case& c : cases) {
    form_.MouseCapture = c.capture;
    // Capture and the earlier cursor state must be set before SetCondition, because the cursor is
    // adjusted during that call. All rows share one form, so each sets both anew.
    headless_->ConfineCursor(c.confinedBefore);
    form_.Kernel->SetCondition(c.condition);
    EXPECT_EQ(headless_->CursorConfined(), c.confinedAfter) << int(c.condition) << " capture " << c.capture;
  }
}

TEST_F(MainForm, F10HidesAndRestoresAndSuspendsTheKernel) {
  form_.Kernel->SetCondition(ck_Play);
  ASSERT_TRUE(headless_->CursorConfined());
  form_.WMHotKey();
  EXPECT_FALSE(headless_->IsVisible());
  EXPECT_TRUE(form_.Kernel->Suspended);
  EXPECT_FALSE(headless_->CursorConfined());
  form_.WMHotKey();
  EXPECT_TRUE(headless_->IsVisible());
  EXPECT_FALSE(form_.Kernel->Suspended);
  // The condition remained ck_Play while the window was hidden, so showing it again confines the
  // cursor once more.
  EXPECT_TRUE(headless_->CursorConfined());
}

TEST_F(MainForm, FocusChangesReleaseAndRestoreTheCursorDuringPlay) {
  form_.Kernel->SetCondition(ck_Play);
  // Switching the timer's active state plays the part of losing and regaining the focus.
  form_.Kernel->Timer.SetActive(false);
  EXPECT_FALSE(headless_->CursorConfined());
  form_.Kernel->Timer.SetActive(true);
  EXPECT_TRUE(headless_->CursorConfined());
  // Outside play, regaining the focus must leave the cursor free, although capture is still on.
  form_.Kernel->SetCondition(ck_MainInterface);
  form_.Kernel->Timer.SetActive(false);
  form_.Kernel->Timer.SetActive(true);
  EXPECT_FALSE(headless_->CursorConfined());
}

TEST_F(MainForm, SystemMessagesKeepTheTimerAndOnlyFatalOnesEndTheProgram) {
  form_.ShowSystemMessage(0, 8);
  EXPECT_FALSE(form_.Terminated());
  EXPECT_TRUE(form_.Kernel->Timer.Enabled());
  form_.ShowSystemMessage(-1, 0, "tezbrolin.bif");
  EXPECT_TRUE(form_.Terminated());
  // Even the fatal message leaves the timer enabled; ending the program is a separate request,
  // read through Terminated().
  EXPECT_TRUE(form_.Kernel->Timer.Enabled());
}

TEST_F(MainForm, DisplayChangeHidesTheGameAndEndsIt) {
  form_.WMDisplayChange();
  EXPECT_FALSE(headless_->IsVisible());
  EXPECT_TRUE(form_.Kernel->Suspended);
  EXPECT_TRUE(form_.Terminated());
}

TEST(StartLevel, OnlyAWholeNumberCounts) {
  struct Case {
    const char* parameter;
    int32_t level;
  };
  // Anything but digits gives 0, including a leading blank and trailing letters. The last number
  // is too large for int32_t and also gives 0 instead of a wrapped value.
  const Case cases[] = {{"3", 3}, {"12", 12}, {"3x", 0}, {"x3", 0}, {"", 0}, {" 3", 0}, {"99999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(StartLevelFrom(c.parameter), c.level) << c.parameter;
}

TEST_F(MainForm, FormDestroyFreesTheKernelOnce) {
  form_.FormDestroy();
  EXPECT_EQ(form_.Kernel, nullptr);
  EXPECT_EQ(CurrentKernel(), nullptr);
  // The second call finds no kernel and has to cope with that.
  form_.FormDestroy();
}

}  // namespace
