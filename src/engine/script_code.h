#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "script/formats/compiled_script.h"

class TGPKernel;
class TGPStructure;

// The silent abort: ends the running handler without a message.
class EAbort : public std::runtime_error {
 public:
  explicit EAbort(const std::string& message) : std::runtime_error(message) {}
};

// A script variable: a name for a structure (Reference) or a template of structures to create
// (Owner, the structure they are created in, and IntValue, their class).
class TVariable {
 public:
  TVariable(std::string name, int32_t varType);

  std::string Name;
  std::string PropertyName;  // the property the last operand read of Reference
  int32_t VarType = 0;       // index in the type table, 0: an object reference of no listed type
  int32_t IntValue = 0;      // a template's class
  TGPStructure* Reference = nullptr;
  TGPStructure* Owner = nullptr;
  // 4 for "INTEGER", 8 for "REAL", 1 for "BOOLEAN", else 0. Scripts declare variables without
  // storage, so a typed variable reads like any other: through its reference.
  int32_t ValueSize = 0;
};

// The variables of one code: names are unique.
class TVariableList {
 public:
  // Appends; a name already taken raises EAbort("Repeated name").
  TVariable& Add(std::unique_ptr<TVariable> variable);
  // Checked access: EListError for an index outside the list.
  TVariable& Items(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }

 private:
  std::vector<std::unique_ptr<TVariable>> items_;
};

// An object's compiled script: its event handlers, its variables and the interpreter that runs
// them. The handlers create effects and objects, set their parameters and queue sounds.
class TGPCode : public TObjectScript {
 public:
  // "SELF" names the owner (when given); "KERNEL", "MYNATION" and "MAP" the kernel, its own
  // nation and its map (when a kernel is given).
  TGPCode(TGPStructure* owner, TGPKernel* kernel);

  // Reads the compiled script: the entry of "Code_Unit" in the kernel's subject archive named
  // after the file, or the file itself without an archive (a missing file raises EFOpenError).
  // A missing entry loads nothing; a wrong signature raises EScriptSignature.
  void LoadFromFile(TGPKernel* kernel, std::string_view fileName);
  // Runs "VAR", then "ONCREATE", once per code.
  void Initialize();
  TGPCodeLine* FindLine(std::string_view eventName);
  // Interprets the line from its first word. A repeated variable name or a variable index
  // outside the list ends the line there.
  void Run(TGPCodeLine* line);
  void AddVariable(std::unique_ptr<TVariable> variable);
  // The handler bound to the hook, found once after loading.
  void Run(TScriptHook hook, TGPObject& self) override;

  TVariableList Variables;
  TCompiledScript Lines;
  TGPStructure* OwnerObject = nullptr;
  bool Initialized = false;

 private:
  void BindHooks();
  void Execute(TGPCodeLine& line, int32_t opcode);
  void PhantomInstruction(TGPCodeLine& line);
  void ObjectInstruction(TGPCodeLine& line);
  // A constant (-1, value) or an ordinal property of a variable's reference (index, name).
  int32_t Operand(TGPCodeLine& line);
  // The phantom a variable stands for, taken from its template's stock on first use.
  TGPStructure* PhantomOf(TVariable& variable);
  // A new object of a variable's template; nullptr when its stock yields none.
  TGPObject* NewObjectOf(const TVariable& variable);

  std::array<TGPCodeLine*, kScriptHookCount> hooks_{};
};

// Installs the loader that gives an object of a class with a script its TGPCode.
void InstallScriptLoader();
