#pragma once
#include <string>

#include "anim/image_registry.h"

class TGPKernel;
class TOneSlide;

// The colour that marks see-through pixels in every sprite, cursor and effect picture.
inline constexpr platform::Color565 kTransparentColor = platform::Rgb565(255, 0, 255);

// The resource folder beside the program (with a trailing "/"), where pictures are looked for
// when no subject archive is open.
std::string ResourceFolder();

// The picture of a moving object's slide in a nation's registry, loaded on first use from the
// subject archive's "BMP_Unit" (entry "<unit name>_<condition name>") or, without an archive, from
// the file of that name + ".BMP". A slide whose picture cannot be had is marked (IDName -1) and
// gives nullptr at once from then on.
TPictureItem* GetUnitPicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneSlide* slide);
// The picture of a map element's slide ("BMP_MapElement", not transparent); with `load` false
// only an already registered picture is returned.
TPictureItem* GetElementPicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneSlide* slide, bool load);
