#include "engine/executor.h"

#include <string>
#include <variant>

#include "data/published.h"
#include "engine/kernel.h"
#include "engine/queued_sound.h"

namespace {

// The music a screen names in its published MIDIFile; empty when it names none.
std::string MusicFileOf(const TGPStructure& element) {
  const auto* persistent = dynamic_cast<const TPersistent*>(&element);
  if (persistent == nullptr) return {};
  const TPropertyInfo* info = persistent->PublishedProperties().Find("MIDIFile");
  if (info == nullptr || info->Kind != TPropertyKind::String || !info->Get) return {};
  const TPropertyValue value = info->Get(*persistent);
  const auto* text = std::get_if<std::string>(&value);
  return text != nullptr ? *text : std::string();
}

// A screen shown through the queue starts its music. A screen over another polls in any case,
// so a message piece queued with it starts at once.
void StartScreenMusic(TGPKernel* kernel, const TGPStructure& element, bool pollAlways) {
  if (kernel == nullptr) return;
  const std::string file = MusicFileOf(element);
  if (file.empty()) return;
  if (kernel->PlayMusic(file, true, 0) || pollAlways) kernel->PollMusic();
}

}  // namespace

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
      if (Kernel != nullptr) PlayQueuedSound(*Kernel, view);
      return false;
    case TExecuteLine::cmd_ShowMain:
      if (element != nullptr) {
        element->ShowMain(view.Caller());
        StartScreenMusic(Kernel, *element, false);
      }
      return false;
    case TExecuteLine::cmd_Hide:
      if (element != nullptr) element->Hide();
      return false;
    case TExecuteLine::cmd_ShowOver:
      // The parameter is a number, not a reference (every caller passes 0): no caller.
      if (element != nullptr) {
        element->Show(nullptr);
        StartScreenMusic(Kernel, *element, true);
      }
      return false;
    default:
      return true;
  }
}
