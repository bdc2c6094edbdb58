// Composes the game's MIDI music into the music folder: looping pieces for the main menu and the
// levels (melody, bass and drums over a chord progression, in an A A' B A form; no held chords,
// whose many voices would keep the synthesiser busy on a still menu and in play) and short message pieces
// that play over them.
//
//   music_pieces FOLDER
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kTicksPerBeat = 480;
constexpr uint32_t kEighth = kTicksPerBeat / 2;
constexpr uint32_t kBar = 4 * kTicksPerBeat;
constexpr uint8_t kDrums = 9;

// GM drum keys.
enum Drum : uint8_t {
  dKick = 36,
  dSideStick = 37,
  dSnare = 38,
  dClosedHat = 42,
  dOpenHat = 46,
  dCrash = 49,
  dRide = 51
};

struct Event {
  uint32_t Tick;
  int Order;  // at the same tick: controls first, then note-offs, then note-ons
  std::vector<uint8_t> Bytes;
};

// One track of a format-1 file.
class Track {
 public:
  void Note(uint32_t tick, uint32_t length, uint8_t channel, int key, int velocity) {
    key = std::clamp(key, 0, 127);
    const auto k = static_cast<uint8_t>(key);
    events_.push_back(
        {tick,
         2,
         {static_cast<uint8_t>(0x90 | channel), k, static_cast<uint8_t>(std::clamp(velocity, 1, 127))}});
    // A hair short of the full length, so repeated notes sound apart.
    events_.push_back({tick + std::max<uint32_t>(1, length - length / 16),
                       1,
                       {static_cast<uint8_t>(0x80 | channel), k, 0}});
  }
  void Program(uint8_t channel, uint8_t program) {
    events_.push_back({0, 0, {static_cast<uint8_t>(0xC0 | channel), program}});
  }
  void Control(uint8_t channel, uint8_t control, uint8_t value) {
    events_.push_back({0, 0, {static_cast<uint8_t>(0xB0 | channel), control, value}});
  }
  void Tempo(int bpm) {
    const uint32_t us = 60000000u / static_cast<uint32_t>(bpm);
    events_.push_back({0,
                       0,
                       {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                        static_cast<uint8_t>(us)}});
  }
  // Ends the track at `tick` (the loop length), however the last notes ring.
  std::vector<uint8_t> Bytes(uint32_t end) const {
    std::vector<Event> events = events_;
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
      return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
    });
    std::vector<uint8_t> out;
    uint32_t now = 0;
    for (const Event& e : events) {
      const uint32_t at = std::min(e.Tick, end);
      Delta(out, at - now);
      now = at;
      out.insert(out.end(), e.Bytes.begin(), e.Bytes.end());
    }
    Delta(out, end - now);
    out.insert(out.end(), {0xFF, 0x2F, 0x00});
    return out;
  }

 private:
  static void Delta(std::vector<uint8_t>& out, uint32_t ticks) {
    uint8_t bytes[5];
    int n = 0;
    do {
      bytes[n++] = static_cast<uint8_t>(ticks & 0x7F);
      ticks >>= 7;
    } while (ticks != 0);
    while (n > 1) out.push_back(static_cast<uint8_t>(bytes[--n] | 0x80));
    out.push_back(bytes[0]);
  }
  std::vector<Event> events_;
};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(v >> shift));
}

void WriteMidi(const fs::path& file, const std::vector<Track>& tracks, uint32_t end) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  out.push_back(0);
  out.push_back(static_cast<uint8_t>(tracks.size()));
  out.push_back(static_cast<uint8_t>(kTicksPerBeat >> 8));
  out.push_back(static_cast<uint8_t>(kTicksPerBeat & 0xFF));
  for (const Track& t : tracks) {
    const std::vector<uint8_t> bytes = t.Bytes(end);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Put32(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  std::ofstream f(file, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!f) throw std::runtime_error("cannot write " + file.string());
}

// A repeatable pseudo-random sequence, the same on every machine.
class Rng {
 public:
  explicit Rng(uint32_t seed) : x_(seed * 2654435761u + 12345u) {}
  uint32_t Next(uint32_t n) {
    x_ = x_ * 1664525u + 1013904223u;
    return (x_ >> 8) % n;
  }

 private:
  uint32_t x_;
};

// ---- Harmony ----

struct Key {
  int Root;  // MIDI note of the tonic in the middle octave
  bool Minor;
  // MIDI note of scale step i (0 = tonic; 7 = the tonic an octave up; negative below).
  int Step(int i) const {
    static constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int octave = (i >= 0 ? i : i - 6) / 7;
    const int degree = i - octave * 7;
    return Root + 12 * octave + (Minor ? kMinor : kMajor)[degree];
  }
};

// A chord is the triad on a scale degree (0-based).
bool InChord(int step, int degree) {
  const int d = ((step - degree) % 7 + 7) % 7;
  return d == 0 || d == 2 || d == 4;
}

// ---- Melody ----

struct MotifNote {
  int Start;   // in eighths within the two bars
  int Length;  // in eighths
  int Move;    // scale steps from the note before
};
using Motif = std::vector<MotifNote>;

Motif MakeMotif(Rng& rng) {
  static const std::vector<std::vector<int>> kRhythms = {
      {2, 2, 2, 2, 3, 1, 4}, {1, 1, 2, 2, 2, 2, 2, 4}, {3, 1, 2, 2, 2, 2, 4}, {4, 2, 2, 3, 1, 4},
      {2, 2, 4, 2, 2, 4},    {2, 1, 1, 2, 2, 2, 2, 4}, {3, 3, 2, 3, 3, 2},
  };
  static const int kMoves[] = {-2, -1, -1, -1, 1, 1, 1, 2, 2, -2, 3, -3, 4};
  const std::vector<int>& rhythm = kRhythms[rng.Next(static_cast<uint32_t>(kRhythms.size()))];
  Motif motif;
  int at = 0;
  for (int length : rhythm) {
    motif.push_back({at, length, kMoves[rng.Next(std::size(kMoves))]});
    at += length;
  }
  return motif;
}

struct Style {
  int Bpm;
  Key Tonality;
  std::vector<int> Verse;   // chord degrees, one a bar
  std::vector<int> Bridge;  // the B part's chords
  uint8_t Lead, Bass;       // GM programs
  bool Drive;               // busier bass and drums
  uint32_t Seed;
};

// Plays the motif over `bars` bars from `bar`, snapping notes on the beat to the chord; the last
// note of the phrase lands long on the chord's root.
void PlayPhrase(Track& lead, const Style& s, const Motif& motif, int bar, int bars, int& step, int lift,
                const std::vector<int>& chords) {
  for (int b = 0; b < bars; b += 2) {
    for (size_t i = 0; i < motif.size(); ++i) {
      const MotifNote& n = motif[i];
      const int barOf = bar + b + n.Start / 8;
      const int degree = chords[static_cast<size_t>(barOf) % chords.size()];
      step += n.Move;
      // The melody stays within a tenth above the tonic: at an edge it turns back by a step.
      if (step + lift > 9) step -= 2 * (step + lift - 9);
      if (step + lift < 0) step -= 2 * (step + lift);
      const bool last = b + 2 >= bars && i + 1 == motif.size();
      if (n.Start % 4 == 0 || last) {
        // Nearest chord tone, the root for a phrase ending.
        for (int d = 0; d < 4; ++d) {
          if (last ? ((step - degree) % 7 + 7) % 7 == 0 : InChord(step, degree)) break;
          step += (d % 2 == 0) ? d + 1 : -(d + 1);
        }
        if (last && ((step - degree) % 7 + 7) % 7 != 0) step -= ((step - degree) % 7 + 7) % 7;
      }
      while (step + lift > 11) step -= 7;
      while (step + lift < -2) step += 7;
      const uint32_t tick = static_cast<uint32_t>(bar + b) * kBar + static_cast<uint32_t>(n.Start) * kEighth;
      const int velocity = (n.Start % 4 == 0 ? 92 : 78) + (n.Start % 8 == 0 ? 6 : 0);
      // Keys low in the octave take the melody an octave up, so every piece sings around C5..C6.
      const int octave = s.Tonality.Root <= 62 ? 12 : 0;
      lead.Note(tick, static_cast<uint32_t>(n.Length) * kEighth, 0, s.Tonality.Step(step + lift) + octave,
                velocity);
    }
  }
}

void PlayAccompaniment(Track& bass, Track& drums, const Style& s, int bar, int degree, bool sectionStart,
                       bool fill) {
  const uint32_t t0 = static_cast<uint32_t>(bar) * kBar;
  const int root = s.Tonality.Step(degree) - 24;
  const int fifth = s.Tonality.Step(degree + 4) - 24;
  if (s.Drive) {
    const int line[8] = {root, root, fifth, root, root + 12, root, fifth, root};
    for (int e = 0; e < 8; ++e)
      bass.Note(t0 + static_cast<uint32_t>(e) * kEighth, kEighth, 1, line[e], e % 2 == 0 ? 96 : 80);
  } else {
    bass.Note(t0, 2 * kTicksPerBeat, 1, root, 92);
    bass.Note(t0 + 2 * kTicksPerBeat, kTicksPerBeat, 1, fifth, 84);
    bass.Note(t0 + 3 * kTicksPerBeat, kTicksPerBeat, 1, root + 12, 80);
  }

  if (sectionStart) drums.Note(t0, kTicksPerBeat, kDrums, dCrash, 84);
  for (int beat = 0; beat < 4; ++beat) {
    const uint32_t t = t0 + static_cast<uint32_t>(beat) * kTicksPerBeat;
    if (fill && beat == 3) {
      for (int e = 0; e < 4; ++e)
        drums.Note(t + static_cast<uint32_t>(e) * kEighth / 2, kEighth / 2, kDrums, dSnare, 70 + 8 * e);
      continue;
    }
    if (beat % 2 == 0) drums.Note(t, kEighth, kDrums, dKick, 100);
    if (s.Drive && beat == 1) drums.Note(t + kEighth, kEighth, kDrums, dKick, 84);
    if (beat % 2 == 1) drums.Note(t, kEighth, kDrums, s.Drive ? dSnare : dSideStick, s.Drive ? 92 : 76);
    drums.Note(t, kEighth, kDrums, dClosedHat, 64);
    drums.Note(t + kEighth, kEighth, kDrums, s.Drive && beat == 3 ? dOpenHat : dClosedHat, 44);
  }
}

// 16 bars in A A' B A form, looping seamlessly: every part lies inside the bars.
void ComposeLoop(const fs::path& file, const Style& s) {
  Rng rng(s.Seed);
  const Motif a = MakeMotif(rng);
  const Motif b = MakeMotif(rng);
  Track tempo, lead, bass, drums;
  tempo.Tempo(s.Bpm);
  lead.Program(0, s.Lead);
  bass.Program(1, s.Bass);
  // Levels: the melody in front; a little room on everything.
  const uint8_t volumes[] = {100, 96};
  Track* tracks[] = {&lead, &bass};
  for (uint8_t ch = 0; ch < 2; ++ch) {
    tracks[ch]->Control(ch, 7, volumes[ch]);
    tracks[ch]->Control(ch, 91, 40);
  }
  drums.Control(kDrums, 7, 88);
  drums.Control(kDrums, 91, 30);

  int step = 2;
  PlayPhrase(lead, s, a, 0, 4, step, 0, s.Verse);
  PlayPhrase(lead, s, a, 4, 4, step, 0, s.Verse);
  PlayPhrase(lead, s, b, 8, 4, step, 2, s.Bridge);
  PlayPhrase(lead, s, a, 12, 4, step, 0, s.Verse);
  for (int bar = 0; bar < 16; ++bar) {
    const std::vector<int>& chords = bar >= 8 && bar < 12 ? s.Bridge : s.Verse;
    PlayAccompaniment(bass, drums, s, bar, chords[static_cast<size_t>(bar) % chords.size()], bar % 4 == 0,
                      bar % 4 == 3);
  }
  WriteMidi(file, {tempo, lead, bass, drums}, 16 * kBar);
}

// ---- Message pieces: short, written out note by note ----

struct Hit {
  double Beat;
  double Beats;
  uint8_t Channel;
  int Key;
  int Velocity;
};

void ComposeJingle(const fs::path& file, int bpm, uint8_t lead, uint8_t bass, const std::vector<Hit>& hits,
                   double beats) {
  Track tempo, music;
  tempo.Tempo(bpm);
  music.Program(0, lead);
  music.Program(1, bass);
  for (uint8_t ch : {uint8_t{0}, uint8_t{1}}) {
    music.Control(ch, 7, 100);
    music.Control(ch, 91, 45);
  }
  for (const Hit& h : hits)
    music.Note(static_cast<uint32_t>(h.Beat * kTicksPerBeat), static_cast<uint32_t>(h.Beats * kTicksPerBeat),
               h.Channel, h.Key, h.Velocity);
  WriteMidi(file, {tempo, music}, static_cast<uint32_t>(beats * kTicksPerBeat));
}

// Rising fanfare on the tonic, bigger for the end of the last level.
std::vector<Hit> Fanfare(int root, bool big) {
  std::vector<Hit> h = {
      {0, 0.5, 0, root, 96},         {0.5, 0.5, 0, root + 4, 96},     {1, 0.5, 0, root + 7, 100},
      {1.5, 2.5, 0, root + 12, 110}, {1.5, 2.5, 0, root + 7, 90},     {0, 1.5, 1, root - 24, 100},
      {1.5, 2.5, 1, root - 12, 100}, {1.5, 0.5, kDrums, dCrash, 100}, {1.5, 0.5, kDrums, dKick, 110}};
  if (big) {
    for (Hit extra : std::vector<Hit>{{4, 0.5, 0, root + 7, 96},
                                      {4.5, 0.5, 0, root + 9, 96},
                                      {5, 0.5, 0, root + 11, 100},
                                      {5.5, 2.5, 0, root + 12, 112},
                                      {5.5, 2.5, 0, root + 16, 100},
                                      {5.5, 2.5, 1, root - 24, 100},
                                      {5.5, 0.5, kDrums, dCrash, 110},
                                      {5.5, 0.5, kDrums, dKick, 110}})
      h.push_back(extra);
  }
  return h;
}

void ComposeMessages(const fs::path& folder) {
  const auto name = [&folder](int n) { return folder / ("Message_" + std::to_string(n) + ".mid"); };
  // A gentle chime for every message without a piece of its own.
  const std::vector<Hit> chime = {{0, 1, 0, 76, 80}, {1, 1, 0, 79, 80}, {2, 2, 0, 84, 88}, {0, 4, 1, 48, 70}};
  for (int n = 1; n <= 42; ++n) ComposeJingle(name(n), 112, 11, 33, chime, 4.5);
  // The last life is lost: a slow falling minor line.
  ComposeJingle(name(2), 72, 48, 42,
                {{0, 1, 0, 67, 90},
                 {1, 1, 0, 63, 86},
                 {2, 1, 0, 62, 82},
                 {3, 3, 0, 60, 80},
                 {0, 3, 1, 36, 80},
                 {3, 3, 1, 31, 76}},
                6.5);
  ComposeJingle(name(3), 120, 61, 58, Fanfare(67, false), 4.5);  // a new game: welcome
  ComposeJingle(name(4), 126, 61, 58, Fanfare(69, false), 4.5);  // the next level
  // Medals and ranks: bells over a brass chord.
  const std::vector<Hit> award = {{0, 0.5, 0, 79, 96},  {0.5, 0.5, 0, 84, 96},         {1, 0.5, 0, 88, 100},
                                  {1.5, 3, 0, 91, 104}, {1.5, 3, 1, 60, 90},           {1.5, 3, 1, 64, 86},
                                  {1.5, 3, 1, 67, 86},  {1.5, 0.5, kDrums, dCrash, 90}};
  ComposeJingle(name(7), 116, 9, 61, award, 5);
  ComposeJingle(name(8), 108, 14, 61, award, 5);
  ComposeJingle(name(27), 116, 9, 61, award, 5);
  // Leaving the game? A question left open on the dominant.
  ComposeJingle(
      name(9), 100, 11, 33,
      {{0, 1, 0, 77, 84}, {1, 1, 0, 76, 84}, {2, 2, 0, 74, 88}, {0, 2, 1, 41, 76}, {2, 2, 1, 43, 76}}, 4.5);
  ComposeJingle(name(41), 120, 61, 58, Fanfare(67, true), 8.5);  // every level cleared
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: music_pieces FOLDER\n";
    return 1;
  }
  const fs::path folder = argv[1];
  try {
    fs::create_directories(folder);
    // Programs: 11 vibraphone, 73 flute, 12 marimba, 4 electric piano, 71 clarinet, 0 piano;
    // 30 overdriven guitar, 81 sawtooth lead, 46 harp, 13 xylophone; basses 33 (finger), 32
    // (acoustic), 38 (synth).
    ComposeLoop(folder / "menu.mid", {96, {60, false}, {0, 5, 3, 4}, {5, 3, 4, 4}, 11, 33, false, 1});
    ComposeLoop(folder / "meadow1.mid", {118, {67, false}, {0, 3, 5, 4}, {3, 4, 0, 0}, 73, 32, true, 2});
    ComposeLoop(folder / "meadow2.mid", {124, {62, false}, {5, 3, 0, 4}, {1, 4, 0, 3}, 12, 33, true, 3});
    ComposeLoop(folder / "testfield.mid", {128, {64, true}, {0, 5, 2, 6}, {3, 6, 0, 4}, 4, 38, true, 4});
    ComposeLoop(folder / "level1.mid", {120, {65, false}, {0, 4, 5, 3}, {1, 4, 0, 4}, 71, 33, true, 5});
    ComposeLoop(folder / "level2.mid", {110, {57, true}, {0, 6, 5, 4}, {3, 4, 0, 4}, 0, 32, false, 6});
    ComposeLoop(folder / "level3.mid", {132, {62, false}, {0, 4, 1, 3}, {5, 3, 4, 4}, 73, 38, true, 7});
    ComposeLoop(folder / "level4.mid", {122, {59, true}, {0, 3, 6, 4}, {5, 2, 3, 4}, 12, 33, true, 8});
    // Ember: a minor key over a driving overdriven bass; Mosaic: bright plucked and struck lines.
    ComposeLoop(folder / "ember1.mid", {136, {57, true}, {0, 5, 6, 4}, {3, 4, 0, 4}, 30, 38, true, 9});
    ComposeLoop(folder / "ember2.mid", {126, {52, true}, {0, 3, 6, 5}, {5, 6, 3, 4}, 81, 38, true, 10});
    ComposeLoop(folder / "mosaic1.mid", {112, {69, false}, {0, 4, 1, 5}, {3, 0, 4, 4}, 46, 32, false, 11});
    ComposeLoop(folder / "mosaic2.mid", {104, {64, false}, {0, 1, 3, 4}, {5, 3, 1, 4}, 13, 33, false, 12});
    ComposeMessages(folder);
  } catch (const std::exception& e) {
    std::cerr << "music_pieces: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
