/*
 * Turns a sender's class and a sound index into a number, the number into an archive entry name,
 * and the entry into a mixer buffer that is cached under the number's text. LoadTable has to run
 * first, since it fills the bases and names the lookups depend on. Looping waves are tracked apart
 * from the cache, by owner, and point into it without owning anything.
 */
#include "audio/sound_registry.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "anim/class_groups.h"
#include "anim/formats/class_descriptions.h"
#include "anim/picture_loading.h"
#include "data/resource_archive.h"
#include "data/streams.h"
#include "data/wave_codec.h"
#include "platform/sys/paths.h"
#include "platform/sys/text.h"

void TDXRegisterSound::LoadTable(TGPResource* archive) {
  try {
    std::unique_ptr<TStream> file;
    TStream* in = nullptr;
    if (archive != nullptr) {
      if (!archive->Locate("Strings", "ListWave")) {
        Enabled = false;
        return;
      }
      in = archive;
    } else {
      const std::string folder = platform::JoinPath(ResourceFolder(), "Sound");
      file = std::make_unique<TFileStream>(platform::FindFileIgnoringCase(folder, "ListWave.lw"),
                                           fmOpenReadShared);
      in = file.get();
    }
    // The bases come before the names in both sources, so they must be read first. A line's place
    // in the names is its sound number, counted from 0.
    for (int32_t& base : Bases) base = in->ReadI32();
    std::string text;
    if (archive != nullptr) {
      text = ReadLongString(*in);
    } else {
      const std::vector<uint8_t> rest = in->ReadBytes(static_cast<size_t>(in->Remaining()));
      text.assign(rest.begin(), rest.end());
    }
    Names = platform::SplitLines(text);
  } catch (const std::exception&) {
    Enabled = false;
  }
}

// With a bricks base of 40, index 1 of a brick gives 41. A class in no group keeps the plain
// index, except the interface class, which is recognised by its identifier.
int32_t TDXRegisterSound::SoundNumber(int32_t c, int32_t index) const {
  int32_t group = -1;
  switch (ClassGroupOf(c)) {
    case cgBat:
    case cgHelperBat:
      group = sgBat;
      break;
    case cgBrick:
    case cgPassThrough:
      group = sgBricks;
      break;
    case cgTarget:
      group = sgTargets;
      break;
    case cgPrize:
      group = sgPrizes;
      break;
    case cgBall:
      group = sgBalls;
      break;
    case cgShot:
      group = sgShots;
      break;
    case cgNone:
      if (c == kInterfaceClass) group = sgInterface;
      break;
  }
  return group < 0 ? index : Bases[static_cast<size_t>(group)] + index;
}

TWaveItem* TDXRegisterSound::Find(const std::string& name) const {
  for (const auto& wave : Waves)
    if (wave->Name == name) return wave.get();
  return nullptr;
}

// Locate places the archive at the entry, so the wave is read straight from it. On false, riff is
// left as it was.
bool TDXRegisterSound::ReadEntry(TGPResource* archive, const std::string& entry, std::vector<uint8_t>& riff) {
  if (archive == nullptr || !archive->Locate("Wav", entry)) return false;
  riff = EncodeWave(ReadWaveFile(*archive));
  return true;
}

TWaveItem* TDXRegisterSound::GetWave(int32_t idClass, int32_t index, TSoundState& state, TGPResource* level,
                                     TGPResource* main) {
  if (!Enabled) {
    state.Positional = false;
    return nullptr;
  }
  const int32_t number = SoundNumber(idClass, index);
  const std::string name = std::to_string(number);
  // The cache is asked before the range and archive checks, so a loaded wave is returned even when
  // both archives are null.
  if (TWaveItem* known = Find(name)) return known;
  if (number < 0 || number >= static_cast<int32_t>(Names.size()) || mixer_ == nullptr) return nullptr;
  if (level == nullptr && main == nullptr) return nullptr;
  const std::string& entry = Names[static_cast<size_t>(number)];
  try {
    // A subject may bring its own version of a sound; the others come from the main archive.
    std::vector<uint8_t> riff;
    // A null archive counts as having no entry, so either one may be missing. When both are the
    // same archive, it is not searched twice.
    if (!ReadEntry(level, entry, riff) && (level == main || !ReadEntry(main, entry, riff)))
      return nullptr;  // looked for again next time
    auto item = std::make_unique<TWaveItem>();
    item->Buffer = mixer_->LoadWave(riff);
    if (!item->Buffer) throw std::runtime_error("unplayable wave " + entry);
    // Capabilities are fixed at load time: a wave loaded while placing is off keeps 0.
    if (state.Positional) item->Caps = state.WaveCaps;
    item->Name = name;
    // The list holds pointers, so a wave's address stays valid for callers and loops when the list
    // grows.
    Waves.push_back(std::move(item));
    return Waves.back().get();
  } catch (const std::exception&) {
    state.SoundOn = false;  // a damaged wave silences the rest of the run
    return nullptr;
  }
}

TWaveItem* TDXRegisterSound::GetWaveForSlide(int32_t idClass, const TOneSlide* slide, TSoundState& state,
                                             TGPResource* level, TGPResource* main) {
  // A negative sound field means the slide has no sound.
  if (slide == nullptr || slide->IDWav < 0) return nullptr;
  return GetWave(idClass, slide->IDWav, state, level, main);
}

// An owner has at most one entry; a second call replaces the wave kept for it.
void TDXRegisterSound::KeepLoop(TGPStructure* owner, TWaveItem* wave) {
  for (auto& [holder, kept] : loops_) {
    if (holder == owner) {
      kept = wave;
      return;
    }
  }
  loops_.emplace_back(owner, wave);
}

void TDXRegisterSound::StopLoopOf(const TGPStructure* owner) {
  const auto it =
      std::find_if(loops_.begin(), loops_.end(), [owner](const auto& p) { return p.first == owner; });
  if (it == loops_.end()) return;
  // Looping is switched off on the shared buffer itself, so the cached wave does not start out
  // looping at its next use.
  it->second->Buffer->SetLooping(false);
  it->second->Buffer->Stop();
  loops_.erase(it);
}

void TDXRegisterSound::StopAllLoops() {
  for (auto& [owner, wave] : loops_) {
    wave->Buffer->SetLooping(false);
    wave->Buffer->Stop();
  }
  loops_.clear();
}
