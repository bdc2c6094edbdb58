/*
 * Runs small scripts, written as lists of words, against a world with one brick as owner. Code
 * builds a TGPCode from named handlers; Initialize, RunLine or a hook then executes them, and the
 * tests read the result from the code's variables, the nations and the map. Variables are
 * addressed by position: with owner and kernel present the predefined ones take 0 to 3, so the
 * first variable a script declares is number 4, the index used in the instructions.
 */
#include "engine/script_code.h"

#include <gtest/gtest.h>

#include <fstream>

#include "anim/class_tables.h"
#include "data/streams.h"
#include "script/formats/compiled_script.h"
#include "support/engine_world.h"

namespace {

constexpr int32_t kBrick = 12;
constexpr int32_t kEffect = 5;
// Variable indexes of the predefined variables.
constexpr int32_t kSelf = 0;
constexpr int32_t kKernel = 1;
constexpr int32_t kMyNation = 2;
constexpr int32_t kMap = 3;

// Joins groups of words into one handler line, so that an instruction, an encoded name and an
// operand can be written apart.
std::vector<int32_t> Words(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<int32_t> Str(std::string_view s) { return EncodeInlineString(s); }

// Declares a variable: 1111, name, type.
std::vector<int32_t> Declare(std::string_view name, int32_t type) {
  return Words({{1111}, Str(name), {type}});
}

// The owner is a brick at 100, 120; the expected positions below come from there. The effect class
// is there for the phantom instructions.
class Scripts : public OrdersWorld {
 protected:
  Scripts() {
    DefineClass(kBrick, 60, 20);
    owner = &Place(kBrick, 100, 120);
    auto effect = std::make_unique<TOneEffects>();
    effect->IDName = kEffect;
    effect->PatternWidth = 8;
    effect->PatternHeight = 8;
    effect->LinesWidth = 1;
    effect->LinesHeight = 1;
    effect->TimeLifes = 50;
    // The table takes over the effect, so the local pointer is empty after this.
    AddEffectClass(std::move(effect));
  }

  // A code for the owner whose handlers are the given lines.
  std::unique_ptr<TGPCode> Code(std::vector<std::pair<std::string, std::vector<int32_t>>> lines) {
    // The handlers are stored without being run; a test must call Initialize or RunLine. The word
    // lists are moved out of the parameter, which is the function's own copy.
    auto code = std::make_unique<TGPCode>(owner, kernel.get());
    for (auto& [name, words] : lines) code->Lines.Lines.emplace_back(name, TGPCodeLine(std::move(words)));
    return code;
  }

  // Runs one handler directly, without Initialize, so VAR and ONCREATE do not run first.
  void RunLine(TGPCode& code, const char* name) { code.Run(code.FindLine(name)); }

  TGPObject* owner = nullptr;
};

TEST_F(Scripts, PredefinedVariablesNameOwnerKernelNationAndMap) {
  TGPCode code(owner, kernel.get());
  ASSERT_EQ(code.Variables.Count(), 4);
  EXPECT_EQ(code.Variables.Items(kSelf).Name, "SELF");
  EXPECT_EQ(code.Variables.Items(kSelf).VarType, 7);
  EXPECT_EQ(code.Variables.Items(kSelf).Reference, owner);
  EXPECT_EQ(code.Variables.Items(kKernel).Reference, kernel.get());
  EXPECT_EQ(code.Variables.Items(kMyNation).Reference, kernel->DefaultNation);
  EXPECT_EQ(code.Variables.Items(kMap).Reference, map);
  // The predefined variables depend on what the code is given: no owner drops SELF and leaves
  // three, and no kernel leaves SELF alone.
  EXPECT_EQ(TGPCode(nullptr, kernel.get()).Variables.Count(), 3) << "no SELF without an owner";
  EXPECT_EQ(TGPCode(owner, nullptr).Variables.Count(), 1);
}

TEST_F(Scripts, InitializeRunsVarThenOnCreateOnce) {
  auto code = Code({{"ONCREATE", Declare("N", 1)}});
  code->Initialize();
  code->Initialize();
  EXPECT_EQ(code->Variables.Count(), 5) << "ONCREATE ran once, without a VAR handler";
  EXPECT_EQ(code->Variables.Items(4).ValueSize, 4);
}

TEST_F(Scripts, RepeatedNameStopsOnlyItsHandler) {
  // SELF is already taken, so VAR ends there with just A added. ONCREATE then adds C, which makes
  // 4 + 2 = 6 variables.
  auto code = Code({{"VAR", Words({Declare("A", 1), Declare("SELF", 7), Declare("B", 1)})},
                    {"ONCREATE", Declare("C", 4)}});
  code->Initialize();
  ASSERT_EQ(code->Variables.Count(), 6);
  EXPECT_EQ(code->Variables.Items(4).Name, "A");
  EXPECT_EQ(code->Variables.Items(5).Name, "C") << "B was never declared; ONCREATE still ran";
  // Outside a handler the same clash reaches the caller as an exception, while Initialize turns it
  // into the end of that one handler.
  EXPECT_THROW(code->AddVariable(std::make_unique<TVariable>("A", 1)), EAbort);
}

TEST_F(Scripts, InstructionsAndTheirFailures) {
  // Object template in MYNATION (the bricks), then a new brick with parameter 2 (X) set from
  // an operand: a constant, a property of SELF, or a variable without reference (0).
  const auto makeBrickAtX = [](std::vector<int32_t> xOperand) {
    // Both instructions work on variable 4, so the script must declare T before them. In an
    // operand, -1 says that the next word is the value itself; any other index names a variable
    // and is followed by a property name.
    return Words({{7, 1, 4, -1, kMyNation, kBrick}, {7, 2, 4, -1, 2}, xOperand});
  };
  const struct {
    const char* what;
    std::vector<int32_t> words;
    int32_t bricks;  // bricks afterwards, the owner included
    // Position of the last brick in the nation. Where the script makes none, that is the owner at
    // 100.
    int32_t lastX;
  } cases[] = {
      {"a constant operand", Words({Declare("T", 7), makeBrickAtX({-1, 300})}), 2, 300},
      {"a property of SELF", Words({Declare("T", 7), makeBrickAtX(Words({{kSelf}, Str("X")}))}), 2, 100},
      {"a variable without reference reads 0",
       Words({Declare("T", 7), Declare("U", 7), makeBrickAtX(Words({{5}, Str("X")}))}), 2, 0},
      {"an unknown property reads 0", Words({Declare("T", 7), makeBrickAtX(Words({{kSelf}, Str("Nope")}))}),
       2, 0},
      {"an unknown opcode is skipped", Words({{4242}, Declare("T", 7), makeBrickAtX({-1, 10})}), 2, 10},
      {"a variable index out of range ends the line",
       Words({Declare("T", 7), {7, 1, 99, -1, kMyNation, kBrick}, makeBrickAtX({-1, 10})}), 1, 100},
      {"an empty line runs nothing", {}, 1, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kernel->GetNation(nnBricks)->ReleaseChildren();
    // The old owner went with the nation's children, so a new one is placed before Code takes the
    // pointer.
    owner = &Place(kBrick, 100, 120);
    auto code = Code({{"ONCOLLISION", c.words}});
    RunLine(*code, "ONCOLLISION");
    TGPNation& bricks = *kernel->GetNation(nnBricks);
    ASSERT_EQ(bricks.Objects.Count(), c.bricks);
    EXPECT_EQ(static_cast<TGPObject*>(bricks.Objects[c.bricks - 1])->GetX(), c.lastX);
  }
}

TEST_F(Scripts, OperandRecordsThePropertyName) {
  auto code = Code({{"ONBIRTH", Words({Declare("T", 7),
                                       {7, 1, 4, -1, kMyNation, kBrick},
                                       {7, 2, 4, kSelf},
                                       Str("DGCDirection"),
                                       {-1, 7}})}});
  RunLine(*code, "ONBIRTH");
  // The name is kept on the variable the operand reads from, here SELF, and not on the template in
  // variable 4.
  EXPECT_EQ(code->Variables.Items(kSelf).PropertyName, "DGCDirection");
}

TEST_F(Scripts, PhantomTemplateTakesOnePhantomAndKeepsIt) {
  // All four instructions name variable 4 and must share the phantom it holds; a new phantom for
  // each would leave more than one child on the map. The last one attaches it to SELF with mode 3.
  auto code = Code({{"ONCREATE", Words({Declare("P", 6),
                                        {6, 1, 4, kMap, kEffect},
                                        {6, 2, 4, -1, 2, -1, 77},
                                        {6, 2, 4, -1, 3, -1, 88},
                                        {6, 3, 4, kSelf, 3}})}});
  code->Initialize();
  TGPStructure* phantom = code->Variables.Items(4).Reference;
  ASSERT_NE(phantom, nullptr);
  EXPECT_EQ(phantom->IDClass, kEffect);
  EXPECT_EQ(phantom->AttachMode, 3);
  EXPECT_EQ(map->Children->Count(), 1) << "one phantom for the three instructions";
}

TEST_F(Scripts, SoundInstructionQueuesAtTheReferencesCentre) {
  // The sound refers to SELF, which is predefined, so the line needs no declaration.
  auto code = Code({{"ONCARRION", Words({{7, 5, kSelf, -1, 12, -1, 0, -1, 1}})}});
  RunLine(*code, "ONCARRION");
  EXPECT_EQ(Queued(8), 1);
}

TEST_F(Scripts, SplinterInstructionDropsPrizesFromANewObject) {
  DefineClass(42, 16, 16);
  Record(nnPrizes, 42);
  // The script makes a brick in variable 4 and then splinters it. The constants 2 and 42 ask for a
  // prize of class 42, which is why that class is defined first. The two bricks left are the owner
  // and the new one.
  auto code =
      Code({{"ONCARRION",
             Words({Declare("T", 7), {7, 1, 4, -1, kMyNation, kBrick}, {7, 3, 4, -1, 1, -1, 2, -1, 42}})}});
  RunLine(*code, "ONCARRION");
  EXPECT_EQ(kernel->GetNation(nnPrizes)->Objects.Count(), 1);
  EXPECT_EQ(kernel->GetNation(nnBricks)->Objects.Count(), 2);
}

TEST_F(Scripts, LoadsFromAFileAndRunsItsHooks) {
  const std::string path = std::string(TZB_TEST_TMP) + "/hooks.cds";
  TCompiledScript script;
  script.Lines.emplace_back("ONCOLLISION", TGPCodeLine(Declare("HIT", 1)));
  const std::vector<uint8_t> bytes = WriteCompiledScript(script);
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is loaded.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  TGPCode code(owner, kernel.get());
  code.LoadFromFile(kernel.get(), path);
  // The hook finds the handler by its name, ONCOLLISION, and its declaration brings the variables
  // from 4 to 5.
  code.Run(hkOnCollision, *owner);
  EXPECT_EQ(code.Variables.Count(), 5);
  code.Run(hkOnBirth, *owner);  // no such handler: nothing

  // Opening the stream again replaces the whole file, so a wrong signature is all that is left to
  // read.
  std::ofstream(path, std::ios::binary) << "_XYZ";
  EXPECT_THROW(code.LoadFromFile(kernel.get(), path), EScriptSignature);
  EXPECT_THROW(code.LoadFromFile(kernel.get(), path + ".missing"), EFOpenError);
}

TEST_F(Scripts, ObjectsPublishTheirMotion) {
  owner->SetDGCMaxSpeed(9);
  owner->SetDGCDirection(64);
  EXPECT_EQ(GetOrdinalProperty(*owner, "X"), 100);
  EXPECT_EQ(GetOrdinalProperty(*owner, "DGCY"), 120);
  EXPECT_EQ(GetOrdinalProperty(*owner, "DGCDirection"), 64);
  EXPECT_EQ(GetOrdinalProperty(*owner, "XVisible"), 100 - map->ViewXShaken());
  // The value is passed as text and converted for the property, sign included.
  EXPECT_TRUE(SetPropertyPath(*owner, "X", "-5"));
  EXPECT_EQ(owner->GetX(), -5);
  const TPropertyInfo* raw = TGPObject::Table().Find("DGCMaxSpeedValue");
  ASSERT_NE(raw, nullptr);
  // The raw property shows the stored form, scaled by 65536: a limit of 9 reads as 589824.
  EXPECT_EQ(std::get<double>(raw->Get(*owner)), 9 * 65536.0);
  EXPECT_FALSE(raw->Set) << "read only";
}

}  // namespace
