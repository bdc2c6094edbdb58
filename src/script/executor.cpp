#include "script/executor.h"

#include "engine/kernel.h"

TGP_CMD0::TGP_CMD0(TGPKernel* kernel, int32_t idClass) : TGPStructure(kernel, idClass) {}

bool TGP_CMD0::Execute(TExecuteLine::Word* command) {
  command[0] = (command[0] & 0xFFFF) | (TExecuteLine::kExecuted << 16);
  const TCommandView view{command};
  TGPStructure* element = view.Element();
  switch (view.Opcode()) {
    case TExecuteLine::cmd_EndGame:
      if (Kernel != nullptr) Kernel->EndGames();
      return false;
    case TExecuteLine::cmd_NextLevel:
      if (Kernel != nullptr) Kernel->OnGPNextLevel(Kernel);
      return false;
    case TExecuteLine::cmd_Sound:
      // Sounds play once the kernel has a sound registry.
      return false;
    case TExecuteLine::cmd_ShowMain:
      if (element != nullptr) element->ShowMain(view.Caller());
      return false;
    case TExecuteLine::cmd_Hide:
      if (element != nullptr) element->Hide();
      return false;
    case TExecuteLine::cmd_ShowOver:
      // The parameter is a number, not a reference (every caller passes 0): no caller.
      if (element != nullptr) element->Show(nullptr);
      return false;
    default:
      return true;
  }
}
