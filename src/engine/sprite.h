#pragma once
#include <cstdint>
#include <span>

#include "engine/structure.h"

class TOneSlide;
struct TStructureSlide;

// A drawable structure: an animation class (its slides), the current slide and the counters
// that pace its frames.
class TGPSprite : public TGPStructure {
 public:
  static constexpr TClass Class{"TGPSprite", &TGPStructure::Class};

  TGPSprite(TObject* owner, int32_t idClass);

  const TClass& ClassType() const override { return Class; }

  // A sprite's class data is its slides, which its owner hands it; nothing to load here.
  void SetIDClass(int32_t value) override;

  // Virtual operations added by sprites, in the order derived classes keep.
  virtual void SetSlide(TOneSlide* slide);
  // Splitting into several objects is an object's business; a plain sprite does not split.
  virtual void Splinter(std::span<const int32_t> idKinds, std::span<const int32_t> idClasses);
  virtual void RaiseSplinter(TGPStructure* dest, std::span<const int32_t> idKinds,
                             std::span<const int32_t> idClasses);
  // Takes slide number N (from 1) of the animation class.
  virtual void SetState(int32_t n);
  virtual int32_t SetAttachMode(TGPStructure* target, int32_t mode);

  TStructureSlide* Slides = nullptr;
  TOneSlide* Slide = nullptr;
  uint8_t RollCount = 0;
  uint8_t RollTick = 0;
  // The frame pace of the animations: true when the animation advances on this call. A waiting
  // call counts RollCount up by two, so RollTick 2 or 3 advance on every second call, 4 or 5 on
  // every third, and 0, 1 or 255 on every call.
  bool Pace();
  uint8_t CellsWide = 0;
  uint8_t CellsHigh = 0;
  uint8_t Media = 0;
  double Param1 = 0;
};
