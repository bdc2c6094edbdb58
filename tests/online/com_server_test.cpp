/*
 * Uses the built library the way a COM client would: through its registration, its class factory
 * and the reference counts that decide whether it may be unloaded. The fixture supplies a registry
 * store and a game_ object per test, but the library itself stays loaded for the whole process, so
 * state held inside it is shared by all instances.
 */
#include "com/com_create.h"
#include "kolvatra_client.h"
#include "platform/sys/registry.h"

namespace kolvatra_test {
namespace {

class ComServerTest : public KolvatraTest {};

TEST_F(ComServerTest, RegistrationLetsProgramsCreateTheClass) {
  auto reg = Export<DllRegisterServerFn>("DllRegisterServer");
  auto unreg = Export<DllRegisterServerFn>("DllUnregisterServer");
  ASSERT_TRUE(reg && unreg);
  ASSERT_EQ(reg(), S_OK);
  {
    platform::Registry store;
    ASSERT_TRUE(store.OpenKey(
        "\\Software\\Classes\\CLSID\\{7FB3E3A1-829C-11D3-8032-00A0C941A56C}\\InprocServer32", false));
    // An empty name reads the default value of the key. Only the expected side is resolved here,
    // so the registered path must already be free of symbolic links.
    EXPECT_EQ(fs::path(store.ReadString("")), fs::canonical(TZB_BIN_DIR "/libkolvatra.so"));
    ASSERT_TRUE(store.OpenKey("\\Software\\Classes\\R_Internet.InternetGame\\Clsid", false));
    EXPECT_EQ(store.ReadString(""), "{7FB3E3A1-829C-11D3-8032-00A0C941A56C}");
  }
  com::ComPtr<IInternetGame> created;
  ASSERT_EQ(com::CoCreateInstance(CLSID_InternetGame, IID_IInternetGame, created.Receive(), ""), S_OK);
  com::Bstr version;
  ASSERT_EQ(created->GetVersion(version.Receive()), S_OK);
  EXPECT_EQ(version.Utf8(), "1.1");
  EXPECT_EQ(com::SysStringLen(version.Get()), 3u);
  // The length of 3 excludes the terminator, which must still be there for callers that treat the
  // text as a plain string.
  EXPECT_EQ(version.Get()[3], u'\0');

  ASSERT_EQ(unreg(), S_OK);
  EXPECT_FALSE(
      platform::Registry().KeyExists("\\Software\\Classes\\CLSID\\{7FB3E3A1-829C-11D3-8032-00A0C941A56C}"));
  com::ComPtr<IInternetGame> none;
  // The library is still loaded and created is still alive, yet creation fails because the class
  // is looked up in the registry.
  EXPECT_EQ(com::CoCreateInstance(CLSID_InternetGame, IID_IInternetGame, none.Receive(), ""),
            REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(none);
}

TEST_F(ComServerTest, FactoryAndInterfaceRules) {
  auto getClassObject = Export<DllGetClassObjectFn>("DllGetClassObject");
  auto canUnload = Export<DllCanUnloadNowFn>("DllCanUnloadNow");
  ASSERT_TRUE(getClassObject && canUnload);
  // Starts as a non-null value so that the check below proves the failing call cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject(&IID_IInternetGame, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);

  com::ComPtr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(&CLSID_InternetGame, &IID_IClassFactory, factory.Receive()), S_OK);
  com::ComPtr<IInternetGame> aggregated;
  EXPECT_EQ(factory->CreateInstance(game_.Get(), &IID_IInternetGame, aggregated.Receive()),
            CLASS_E_NOAGGREGATION);
  com::ComPtr<IInternetGame> wrong;
  EXPECT_EQ(factory->CreateInstance(nullptr, &IID_IClassFactory, wrong.Receive()), E_NOINTERFACE);

  com::ComPtr<IUnknown> unknown;
  ASSERT_EQ(game_->QueryInterface(&IID_IUnknown, unknown.Receive()), S_OK);
  // COM identifies an object by its IUnknown pointer; here it is also the address of the game
  // interface.
  EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(game_.Get()));
  EXPECT_EQ(canUnload(), S_FALSE) << "objects are alive";
  unknown.Reset();
  // Called by hand because TearDown skips it once game_ is empty.
  game_->DoneInternet();
  game_.Reset();
  // The factory is still held at this point, so it does not count as a live object; only a server
  // lock or a game object keeps the library in use.
  EXPECT_EQ(canUnload(), S_OK);
  EXPECT_EQ(factory->LockServer(1), S_OK);
  EXPECT_EQ(canUnload(), S_FALSE);
  // Balances the lock, which would otherwise outlast this test in the shared library.
  EXPECT_EQ(factory->LockServer(0), S_OK);
}

TEST_F(ComServerTest, InstancesShareTheLibraryState) {
  Init();
  com::ComPtr<IInternetGame> second = CreateInternetGame();
  ASSERT_TRUE(second);
  Owned<TInternetSetup> s;
  game_->GetInternetSetup(s.get());
  // Only Version changes. The path and port checked below show that writing the whole record back
  // keeps the other settings.
  Set(s->Version, "2.50");
  game_->SetInternetSetup(s.get());
  Owned<TInternetSetup> seen;
  second->GetInternetSetup(seen.get());
  EXPECT_EQ(Text(seen->Version), "2.50");
  EXPECT_EQ(Text(seen->GetUpdatePath), "cgi-bin/get_updt.pl");
  EXPECT_EQ(seen->Port, 80);
}

TEST_F(ComServerTest, DefaultsNeverNameARealServer) {
  WordBool ready;
  // Calls InitInternet directly, since the Init helper would replace some of the defaults under
  // test.
  ASSERT_EQ(game_->InitInternet(&ready), S_OK);
  Owned<TInternetSetup> s;
  game_->GetInternetSetup(s.get());
  const std::string host = Text(s->Host);
  // The top-level name "invalid" is reserved and never resolves, so an unconfigured library cannot
  // reach a real host.
  EXPECT_EQ(host.substr(host.size() - 8), ".invalid");
  EXPECT_EQ(s->Timeout, 5000);
  EXPECT_EQ(Text(s->Language), "0409");
  EXPECT_EQ(Text(s->RegistryKey), "SOFTWARE\\Dovetrel\\tezbrolin");
  int32_t score = 77;
  EXPECT_EQ(game_->GetGlobalLastScore(&score), S_OK);
  EXPECT_EQ(score, -1) << "the reserved name does not resolve";
}

}  // namespace
}  // namespace kolvatra_test
