#include "audio/midi_player.h"

#include <algorithm>

#include "platform/mixer.h"

TGPMidi::TGPMidi(platform::Mixer* mixer)
    : Volume(std::make_unique<TVolumeControl>(mixer)), device_(mixer != nullptr ? mixer->Music() : nullptr) {}

TGPMidi::~TGPMidi() { Close(); }

void TGPMidi::Open() {
  Close();
  if (!Enabled || device_ == nullptr) return;
  // A file that cannot be read leaves the player closed: that piece stays silent.
  if (device_->Open(FileName)) {
    Opened = true;
    DeviceID = 1;
  }
}

void TGPMidi::Close() {
  if (DeviceID == 0) return;
  device_->Close();
  Opened = false;
  DeviceID = 0;
}

void TGPMidi::Play() {
  if (Enabled && Opened && device_->Play()) Playing = true;
}

void TGPMidi::Pause() {
  if (!Enabled || !Opened) return;
  device_->Pause();
  Playing = false;
}

void TGPMidi::Stop() {
  if (!Opened) return;
  device_->Stop();
  Playing = false;
  Seek(0);
}

void TGPMidi::PauseIfPlaying() {
  if (Enabled && Opened && Mode() == mmPlaying) Pause();
}

void TGPMidi::Seek(int32_t position) {
  if (Enabled && Opened) device_->Seek(position);
}

int32_t TGPMidi::Mode() {
  if (!Enabled || !Opened) return mmNotReady;
  switch (device_->GetMode()) {
    case platform::MidiDevice::mdStopped:
      return mmStopped;
    case platform::MidiDevice::mdPlaying:
      return mmPlaying;
    case platform::MidiDevice::mdPaused:
      return mmPaused;
    default:
      return mmNotReady;
  }
}

int32_t TGPMidi::GetPosition() {
  if (!Enabled) return -1;
  return Opened ? device_->Position() : 0;
}

void TGPMidi::SetFile(const std::string& name) {
  if (!Enabled) {
    FileName = name;
    return;
  }
  if (name.empty() || name == FileName) return;
  Close();
  FileName = name;
  Open();
  if (AutoPlay) Play();
}

void TGPMidi::SetEnabled(bool value) {
  if (value == Enabled) return;
  Enabled = value;
  if (!value) {
    Close();
    return;
  }
  if (FileName.empty()) return;
  Open();
  if (AutoPlay) Play();
}

// A looping piece replaces every other looping piece that waits and takes over from a looping
// piece that plays; a piece that does not loop interrupts at once, and the interrupted piece is
// queued to go on where it stopped: right after the new one when it did not loop, at the end of
// the list when it did.
bool TGPMidi::Queue(const std::string& name, bool loop, int32_t startPosition) {
  if (name == FileName) return false;
  if (loop) {
    const auto same = [&name](const std::unique_ptr<TItemPlay>& p) { return p->Loop && p->FileName == name; };
    if (std::any_of(PlayList.begin(), PlayList.end(), same)) return false;
    std::erase_if(PlayList,
                  [&name](const std::unique_ptr<TItemPlay>& p) { return p->Loop && p->FileName != name; });
    if (Loop && !FileName.empty()) Stop();
    PlayList.push_back(std::make_unique<TItemPlay>(name, true, startPosition));
    return true;
  }
  const int32_t position = GetPosition();
  Stop();
  PlayList.push_front(std::make_unique<TItemPlay>(name, false, 0));
  if (!FileName.empty()) {
    auto interrupted = std::make_unique<TItemPlay>(FileName, Loop, position);
    if (Loop)
      PlayList.push_back(std::move(interrupted));
    else
      PlayList.insert(PlayList.begin() + 1, std::move(interrupted));
  }
  return true;
}

bool TGPMidi::IdleUntilAnEvent() {
  if (!Enabled) return true;
  if (Mode() == mmPlaying) return device_->AnnouncesEnd();
  return PlayList.empty() && !(Loop && Playing);
}

void TGPMidi::Poll() {
  if (!Enabled) return;
  if (Mode() != mmPlaying && !PlayList.empty()) {
    std::unique_ptr<TItemPlay> next = std::move(PlayList.front());
    PlayList.pop_front();
    Loop = next->Loop;
    FileName = next->FileName;
    Open();
    if (next->StartPosition != 0) Seek(next->StartPosition);
    if (AutoPlay) Play();
  }
  if (Loop && Playing && Mode() != mmPlaying) {
    Seek(0);
    Play();
  }
}
