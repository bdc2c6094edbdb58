#pragma once
#include "engine/structure.h"
#include "script/execute_line.h"

class TGPKernel;

// The kernel's executor: carries out one queued command.
class TGP_CMD0 : public TGPStructure {
 public:
  static constexpr TClass Class{"TGP_CMD0", &TGPStructure::Class};

  TGP_CMD0(TGPKernel* kernel, int32_t idClass);

  const TClass& ClassType() const override { return Class; }
  // Marks the command executed and carries it out; false for a known opcode, true otherwise.
  bool Execute(TExecuteLine::Word* command);
};
