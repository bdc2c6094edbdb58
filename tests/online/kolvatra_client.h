// Test side of the library: loads the built libkolvatra.so with dlopen and talks to it only through
// its exports and IInternetGame, as any other program would. Each test gets its own registry store.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com/bstr.h"
#include "com/com_ptr.h"
#include "com/internet_game.h"

namespace kolvatra_test {

namespace fs = std::filesystem;

inline void* LibraryHandle() {
  static void* handle = [] {
    void* h = ::dlopen(TZB_BIN_DIR "/libkolvatra.so", RTLD_NOW | RTLD_LOCAL);
    if (!h) ADD_FAILURE() << ::dlerror();
    return h;
  }();
  return handle;
}

template <class Fn>
Fn Export(const char* name) {
  void* h = LibraryHandle();
  return h ? reinterpret_cast<Fn>(::dlsym(h, name)) : nullptr;
}

inline com::ComPtr<IInternetGame> CreateInternetGame() {
  com::ComPtr<IInternetGame> game;
  auto getClassObject = Export<DllGetClassObjectFn>("DllGetClassObject");
  if (!getClassObject) return game;
  com::ComPtr<IClassFactory> factory;
  EXPECT_EQ(getClassObject(&CLSID_InternetGame, &IID_IClassFactory, factory.Receive()), S_OK);
  if (factory) {
    EXPECT_EQ(factory->CreateInstance(nullptr, &IID_IInternetGame, game.Receive()), S_OK);
  }
  return game;
}

inline std::string Text(const char16_t* s) { return com::Utf8FromBstr(s); }

// Replaces one string field of a record the test owns.
inline void Set(BSTR& field, std::string_view text) {
  com::SysFreeString(field);
  field = com::BstrFromUtf8(text);
}

// A record whose strings are freed when it goes.
template <class Record>
struct Owned {
  Record r{};
  Owned() = default;
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { com::FreeRecord(r); }
  Record* operator->() { return &r; }
  Record* get() { return &r; }
};

inline void FillPlayer(Owned<TPlayer>& p, const std::string& name, const std::string& score,
                       const std::string& difficulty = "Easy", const std::string& rank = "private",
                       const std::string& medals = "") {
  Set(p->Date, "");
  Set(p->Name, name);
  Set(p->Difficulty, difficulty);
  Set(p->Score, score);
  Set(p->Rank, rank);
  Set(p->Medals, medals);
  Set(p->Subject, "Subject");
}

// A fresh store, folder and object for every test; the proxy environment is cleared so the machine's
// own settings never leak into a test.
class KolvatraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(TZB_TEST_TMP) / ("kolvatra-" + std::to_string(::getpid())) /
           (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::setenv("TEZBROLIN_REGISTRY", (dir_ / "user.reg").c_str(), 1);
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                          "no_proxy", "NO_PROXY", "DISPLAY", "WAYLAND_DISPLAY"})
      ::unsetenv(v);
    game_ = CreateInternetGame();
    ASSERT_TRUE(game_);
  }
  void TearDown() override {
    if (game_) game_->DoneInternet();
    game_.Reset();
    if (!savedPath_.empty()) ::setenv("PATH", savedPath_.c_str(), 1);
    fs::remove_all(dir_);
    ::unsetenv("TEZBROLIN_REGISTRY");
  }

  // InitInternet, then the setup the game makes: its registry key, an update folder of the test's
  // own and, when given, a server on this machine.
  WordBool Init(int port = 0, int timeoutMs = 5000) {
    WordBool ready = kFalse;
    EXPECT_EQ(game_->InitInternet(&ready), S_OK);
    Owned<TInternetSetup> setup;
    game_->GetInternetSetup(setup.get());
    Set(setup->RegistryKey, "\\SOFTWARE\\Dovetrel\\tezbrolin\\");
    Set(setup->UpdateFolder, (dir_ / "UpDate").string());
    if (port) {
      Set(setup->Host, "127.0.0.1");
      setup->Port = port;
    }
    setup->Timeout = timeoutMs;
    game_->SetInternetSetup(setup.get());
    return ready;
  }

  // Puts a stand-in "xdg-open" first on PATH that records its arguments, one per line, in the
  // returned file; so no browser starts during tests and the argument vector can be checked.
  fs::path FakeOpener() {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    const fs::path log = dir_ / "opened.txt";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                                    << log.string() << "'; done\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    ::setenv("PATH", (bin.string() + ":" + savedPath_).c_str(), 1);
    return log;
  }
  // The arguments the stand-in got, waiting a little since it runs on its own.
  static std::string WaitForFile(const fs::path& p) {
    for (int i = 0; i < 200 && !fs::exists(p); ++i) ::usleep(10000);
    ::usleep(20000);
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
  std::string savedPath_;
  com::ComPtr<IInternetGame> game_;
};

}  // namespace kolvatra_test
