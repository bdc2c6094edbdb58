#pragma once

class TGPKernel;
struct TCommandView;

// Plays a queued sound command: by identifier or by the current slide of the key object, placed
// by the command's x and y. A looping sound of an object that has left play does not start.
void PlayQueuedSound(TGPKernel& kernel, const TCommandView& command);
