#pragma once
// A small offline synthesiser for the game's sound effects: oscillators with pitch glides,
// decaying envelopes, filtered noise, and a finishing step that fades the ends and sets the peak,
// so no wave clicks or clips.
#include <cstdint>
#include <functional>
#include <vector>

namespace synth {

constexpr int kRate = 22050;

// Samples of one sound, -1..+1.
using Signal = std::vector<float>;

Signal Silence(double seconds);

// Frequency in Hz at time t (seconds).
using Glide = std::function<double(double t)>;
Glide Steady(double hz);
// Exponential glide from `from` to `to` Hz over `seconds`, then steady.
Glide Sweep(double from, double to, double seconds);

enum class Wave : uint8_t { Sine, Triangle, Square, Saw };

// A tone whose level rises in `attack` seconds and falls by e every `decay` seconds; the square
// and saw are built from their first harmonics only, so they stay soft.
Signal Tone(Wave wave, const Glide& pitch, double seconds, double attack, double decay);
// Inharmonic partials (ratios of the base frequency), each decaying faster the higher it is:
// bells, glass and metal.
Signal Bell(double hz, const std::vector<double>& ratios, double seconds, double decay);
// White noise through a one-pole low-pass at `cutoff` Hz (and a high-pass at `low` Hz when > 0).
Signal Noise(double seconds, double cutoff, double low, double attack, double decay, uint32_t seed);

// Adds `b` into `a` at `offset` seconds with gain `gain`, growing `a` as needed.
void Mix(Signal& a, const Signal& b, double offset = 0, double gain = 1);
// A notes-in-a-row helper: each frequency plays as `make(hz)` starting `step` seconds apart.
Signal Arpeggio(const std::vector<double>& hz, double step, const std::function<Signal(double hz)>& make);
// Amplitude wobble of `depth` at `rate` Hz.
void Tremolo(Signal& s, double rate, double depth);

// Fades the first 2 ms and the last 8 ms and scales the peak to `peak` (below 1: never clips).
void Finish(Signal& s, double peak);

// A 16-bit mono RIFF wave at kRate.
std::vector<uint8_t> ToWave(const Signal& s);

// The frequency of a MIDI note number.
double Note(int midi);

}  // namespace synth
