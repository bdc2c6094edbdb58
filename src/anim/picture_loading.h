#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "anim/entry_stream.h"
#include "anim/image_registry.h"

class TGPResource;
class TOneCursor;
class TOneEffects;
class TOneInterface;
class TOneSlide;

// The colour that marks see-through pixels in every sprite, cursor and effect picture.
inline constexpr platform::Color565 kTransparentColor = platform::Rgb565(255, 0, 255);

// The picture of an entry of an archive section, or without an archive of the file
// "<entry>.BMP" in `folder` (the resource folder when empty); nullopt when it cannot be had,
// reported once (see OpenEntry). Every registry's loader reads its pictures through here.
std::optional<platform::Surface> ReadPicture(TGPResource* archive, std::string_view section,
                                             std::string_view entry, std::string_view folder = {});

// The picture of a moving object's slide in a nation's registry, loaded on first use from the
// subject archive's "BMP_Unit" (entry "<unit name>_<condition name>") or, without an archive, from
// the file of that name + ".BMP". A slide whose picture cannot be had is marked (IDName -1) and
// gives nullptr at once from then on.
TPictureItem* GetUnitPicture(TDXRegisterAnimate& registry, TGPResource* archive, TOneSlide* slide);
// The picture of a map element's slide ("BMP_MapElement", not transparent); with `load` false
// only an already registered picture is returned.
TPictureItem* GetElementPicture(TDXRegisterAnimate& registry, TGPResource* archive, TOneSlide* slide,
                                bool load);

// The picture of an effect ("BMP_Effects" of the subject archive), cursor ("BMP_Cursors" of the
// main archive) or gauge ("BMP_Interface" of the subject archive) class, registered on first use
// under the class's picture name. A class whose picture cannot be had gets an empty picture name
// and is not looked up again.
TPictureItem* GetEffectPicture(TDXRegisterAnimate& registry, TGPResource* subject, TOneEffects* effect);
TPictureItem* GetCursorPicture(TDXRegisterAnimate& registry, TGPResource* main, TOneCursor* cursor);
TPictureItem* GetGaugePicture(TDXRegisterAnimate& registry, TGPResource* subject, TOneInterface* gauge);
