/*
 * Loads an object's compiled script and interprets its handlers as streams of words. The installed
 * loader builds a TGPCode around the object, reads its lines, binds the event hooks and runs the
 * setup handlers; later events enter through the hook table. Run moves an instruction pointer
 * through a handler, Execute picks the instruction family, and the instruction reads its own
 * words, so it must consume exactly what its form holds or a leftover word is taken for an opcode.
 * Instructions share state through the variable list: one stores a template in a variable, and
 * later ones create from it.
 */
#include "engine/script_code.h"

#include <algorithm>

#include "anim/picture_loading.h"
#include "data/errors.h"
#include "data/published.h"
#include "data/resource_archive.h"
#include "data/streams.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/phantom.h"
#include "engine/sprite.h"

namespace {

// No variable has index -1, so this word can announce that a literal value or a plain owner index
// follows.
constexpr int32_t kConstant = -1;
constexpr int32_t kDeclare = 1111;
constexpr int32_t kPhantoms = 6;
constexpr int32_t kObjects = 7;
// Type-table indexes of the owner's class.
constexpr int32_t kTypePhantom = 6;
constexpr int32_t kTypeObject = 7;
// A splinter instruction drops at most this many objects at once.
constexpr int32_t kMaxSplinter = 16;

int32_t ValueSizeOf(int32_t varType) {
  switch (varType) {
    case 1:
      return 4;  // INTEGER
    case 2:
      return 8;  // REAL
    case 4:
      return 1;  // BOOLEAN
    default:
      return 0;
  }
}

// The kernel a template or sound works in: the referenced kernel itself, or the kernel of the
// referenced map or other structure.
TGPKernel* KernelOf(TGPStructure* s) {
  if (s == nullptr) return nullptr;
  if (auto* kernel = dynamic_cast<TGPKernel*>(s)) return kernel;
  return s->Kernel;
}

}  // namespace

TVariable::TVariable(std::string name, int32_t varType)
    : Name(std::move(name)), VarType(varType), ValueSize(ValueSizeOf(varType)) {}

TVariable& TVariableList::Add(std::unique_ptr<TVariable> variable) {
  for (const auto& v : items_) {
    if (v->Name == variable->Name) throw EAbort("Repeated name");
  }
  items_.push_back(std::move(variable));
  // The reference stays valid when the vector grows, because each variable is a separate heap
  // object.
  return *items_.back();
}

TVariable& TVariableList::Items(int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return *items_[static_cast<size_t>(index)];
}

// Instructions address variables by position, so the order of these additions matters: with an
// owner and a kernel, SELF is 0, KERNEL 1, MYNATION 2, MAP 3, and the first declared variable gets
// 4. Without an owner, each index is one lower.
TGPCode::TGPCode(TGPStructure* owner, TGPKernel* kernel) : OwnerObject(owner) {
  if (owner != nullptr) {
    int32_t type = 0;
    if (owner->Is("TGPPhantom")) type = kTypePhantom;
    if (owner->Is("TGPObject")) type = kTypeObject;
    auto self = std::make_unique<TVariable>("SELF", type);
    self->Reference = owner;
    Variables.Add(std::move(self));
  }
  if (kernel != nullptr) {
    const auto add = [this](const char* name, TGPStructure* reference) {
      auto v = std::make_unique<TVariable>(name, 0);
      v->Reference = reference;
      Variables.Add(std::move(v));
    };
    add("KERNEL", kernel);
    add("MYNATION", kernel->DefaultNation);
    add("MAP", kernel->Map.get());
  }
}

void TGPCode::LoadFromFile(TGPKernel* kernel, std::string_view fileName) {
  Lines.Lines.clear();
  // The hooks point into Lines, so they are cleared together with it. If reading then throws, they
  // stay null and events do nothing.
  hooks_.fill(nullptr);
  TGPResource* archive = kernel != nullptr ? kernel->LevelResource.get() : nullptr;
  if (archive != nullptr) {
    // When there is an archive the disk is not tried, so a missing entry leaves the code empty.
    if (archive->Locate("Code_Unit", ScriptEntryName(fileName))) Lines = ReadCompiledScript(*archive);
  } else {
    TFileStream file{std::string(fileName), fmOpenRead};
    Lines = ReadCompiledScript(file);
  }
  // Binding must follow the assignment to Lines, which replaces the entries the hooks point at.
  BindHooks();
}

void TGPCode::BindHooks() {
  for (size_t i = 0; i < hooks_.size(); ++i) hooks_[i] = FindLine(kScriptEventNames[i]);
}

TGPCodeLine* TGPCode::FindLine(std::string_view eventName) {
  for (auto& [name, line] : Lines.Lines) {
    if (name == eventName) return &line;
  }
  return nullptr;
}

void TGPCode::Initialize() {
  if (Initialized) return;
  // Set before the handlers run, so a nested call returns at once. VAR goes first because ONCREATE
  // may use the variables it declares.
  Initialized = true;
  Run(FindLine("VAR"));
  Run(FindLine("ONCREATE"));
}

void TGPCode::AddVariable(std::unique_ptr<TVariable> variable) { Variables.Add(std::move(variable)); }

// The object argument is ignored, as handlers reach their object through SELF. An event the script
// does not handle has a null hook, which the other Run skips.
void TGPCode::Run(TScriptHook hook, TGPObject&) { Run(hooks_[hook]); }

void TGPCode::Run(TGPCodeLine* line) {
  if (line == nullptr) return;
  line->IP = 0;
  try {
    while (line->IP != line->Size()) {
      const int32_t before = line->IP;
      Execute(*line, line->Next());
      // An instruction cut short by the end of the line reads nothing more; stop there.
      if (line->IP == before) break;
    }
  } catch (const EAbort&) {
    // A repeated name ends the handler quietly.
  } catch (const EListError&) {
    // So does a variable index outside the list.
  }
}

void TGPCode::Execute(TGPCodeLine& line, int32_t opcode) {
  switch (opcode) {
    case kDeclare: {
      // The new variable has neither Reference nor Owner until an instruction sets them. A
      // repeated name throws out of Execute, so the rest of the handler is not run.
      std::string name = line.NextString();
      const int32_t type = line.Next();
      AddVariable(std::make_unique<TVariable>(std::move(name), type));
      break;
    }
    case kPhantoms:
      PhantomInstruction(line);
      break;
    case kObjects:
      ObjectInstruction(line);
      break;
    default:
      break;  // unknown: the opcode word is skipped
  }
}

// An operand varies in length: the words -1, 50 give 50, while an index followed by a name reads
// that property of the variable's reference. A null reference, an empty name or a lookup without a
// value gives 0; an index outside the list throws and ends the handler.
int32_t TGPCode::Operand(TGPCodeLine& line) {
  const int32_t word = line.Next();
  if (word == kConstant) return line.Next();
  TVariable& variable = Variables.Items(word);
  variable.PropertyName = line.NextString();
  auto* published = dynamic_cast<TPersistent*>(variable.Reference);
  if (published == nullptr || variable.PropertyName.empty()) return 0;
  return static_cast<int32_t>(GetOrdinalProperty(*published, variable.PropertyName).value_or(0));
}

TGPStructure* TGPCode::PhantomOf(TVariable& variable) {
  // Once Reference is set it is returned as it is, so a variable yields the same phantom on later
  // calls and its template is no longer consulted.
  if (variable.Reference != nullptr) return variable.Reference;
  TGPKernel* kernel = KernelOf(variable.Owner);
  if (kernel == nullptr) return nullptr;
  variable.Reference = kernel->AcquireObject(pkPhantom, variable.Owner, true, variable.IntValue);
  return variable.Reference;
}

// Unlike PhantomOf, this does not store the result in the variable, so two instructions on the
// same variable work on two different objects.
TGPObject* TGPCode::NewObjectOf(const TVariable& variable) {
  TGPKernel* kernel = KernelOf(variable.Owner);
  if (kernel == nullptr) return nullptr;
  return dynamic_cast<TGPObject*>(kernel->AcquireObject(pkObject, variable.Owner, true, variable.IntValue));
}

void TGPCode::PhantomInstruction(TGPCodeLine& line) {
  switch (line.Next()) {
    case 1: {
      TVariable& v = Variables.Items(line.Next());
      // Only the template is recorded here; the phantom is acquired by the first instruction that
      // needs it.
      v.Owner = Variables.Items(line.Next()).Reference;
      v.IntValue = line.Next();
      break;
    }
    case 2: {
      TVariable& v = Variables.Items(line.Next());
      // Both operands are read before the phantom is sought, and in separate statements to fix
      // their order. The instruction pointer thus ends in the right place even when no phantom can
      // be had.
      const int32_t code = Operand(line);
      const int32_t value = Operand(line);
      if (TGPStructure* phantom = PhantomOf(v)) phantom->SetParameter(code, value);
      break;
    }
    case 3: {
      TVariable& v = Variables.Items(line.Next());
      TVariable& target = Variables.Items(line.Next());
      const int32_t mode = line.Next();
      if (auto* phantom = dynamic_cast<TGPSprite*>(PhantomOf(v)))
        phantom->SetAttachMode(target.Reference, mode);
      break;
    }
    default:
      break;
  }
}

void TGPCode::ObjectInstruction(TGPCodeLine& line) {
  switch (line.Next()) {
    case 1: {
      TVariable& v = Variables.Items(line.Next());
      const int32_t owner = line.Next();
      if (owner == kConstant) {
        v.Owner = Variables.Items(line.Next()).Reference;
      } else {
        // The named form: the template is made in the named variable's structure.
        TVariable& named = Variables.Items(owner);
        // The name must be read to move past it, although the owner is taken from the variable's
        // reference itself.
        named.PropertyName = line.NextString();
        v.Owner = named.Reference;
      }
      v.IntValue = line.Next();
      break;
    }
    case 2: {
      TVariable& v = Variables.Items(line.Next());
      const int32_t code = Operand(line);
      const int32_t value = Operand(line);
      if (TGPObject* object = NewObjectOf(v)) object->SetParameter(code, value);
      break;
    }
    case 3: {
      TVariable& v = Variables.Items(line.Next());
      // The limit keeps the spans below inside their arrays: 20 becomes 16 and -3 becomes 0. With
      // 0 an object is still acquired, and Splinter receives empty spans.
      const int32_t count = std::clamp(Operand(line), 0, kMaxSplinter);
      const int32_t structureKind = Operand(line);
      const int32_t idClass = Operand(line);
      TGPObject* object = NewObjectOf(v);
      if (object == nullptr) break;
      std::array<int32_t, kMaxSplinter> kinds{};
      std::array<int32_t, kMaxSplinter> classes{};
      kinds.fill(idClass);
      classes.fill(structureKind);
      const auto n = static_cast<size_t>(count);
      object->Splinter(std::span<const int32_t>(kinds.data(), n),
                       std::span<const int32_t>(classes.data(), n));
      break;
    }
    case 5: {
      TVariable& v = Variables.Items(line.Next());
      const int32_t sound = Operand(line);
      const int32_t loop = Operand(line);
      const int32_t force = Operand(line);
      // The sound needs an object already referenced by the variable; a template alone creates
      // nothing here and the instruction ends silently.
      auto* object = dynamic_cast<TGPObject*>(v.Reference);
      TGPKernel* kernel = KernelOf(v.Reference);
      if (object == nullptr || kernel == nullptr) break;
      // The sound is placed at the middle of the picture: an object at x 100 with a pattern 40
      // wide sounds at 120. QueueSound takes y before x.
      const int32_t x = object->GetX() + object->PatternWidth / 2;
      const int32_t y = object->GetY() + object->PatternHeight / 2;
      kernel->CommandLine.QueueSound(static_cast<uint16_t>(sound), object, static_cast<uint8_t>(force),
                                     static_cast<uint8_t>(loop), 0, static_cast<int16_t>(y),
                                     static_cast<int16_t>(x));
      break;
    }
    default:
      break;
  }
}

namespace {

std::unique_ptr<TObjectScript> LoadObjectScript(TGPObject& self, std::string_view name) {
  auto code = std::make_unique<TGPCode>(&self, self.Kernel);
  const bool inArchive = self.Kernel != nullptr && self.Kernel->LevelResource != nullptr;
  try {
    // Archive entries go by the bare name, while a file on disk needs the resource folder in
    // front.
    code->LoadFromFile(self.Kernel, inArchive ? std::string(name) : ResourceFolder() + std::string(name));
  } catch (const std::exception&) {
    // A script that cannot be read leaves the object with an empty code.
  }
  // After a failed load this finds neither setup handler and only sets the flag, but the built-in
  // variables are still there.
  code->Initialize();
  return code;
}

}  // namespace

void InstallScriptLoader() { ScriptLoader() = LoadObjectScript; }
