#pragma once
#include <cstdint>
#include <memory>

class TDXRegisterAnimate;
class TGPKernel;
class TOneCursor;
class TOneEffects;
class TOneInterface;
struct TPictureItem;

// The effect classes (phantoms) and cursor classes (the pointer), found by identifier and loaded
// on first use: effects from the subject archive's "Classes_Effects", cursors from the main
// archive's "Cursors" (or the ".ef" / ".cr" file in the resource folder without an archive).
// Effect classes go with the subject; cursor classes stay for the whole run.

// nullptr when the class cannot be had.
TOneEffects* GetEffectClass(TGPKernel* kernel, int32_t id);
TOneCursor* GetCursorClass(TGPKernel* kernel, int32_t id);
// The gauge classes of the subject ("Classes_Interface", ".si" files); they go with the effects.
TOneInterface* GetInterfaceClass(TGPKernel* kernel, int32_t id);
void AddInterfaceClass(std::unique_ptr<TOneInterface> gauge);
// Classes made by the game itself (or by tests) join the lists here.
void AddEffectClass(std::unique_ptr<TOneEffects> effect);
void AddCursorClass(std::unique_ptr<TOneCursor> cursor);
// Forgets the effect classes (a game was destroyed); cursor classes stay.
void ClearEffectClasses();
void ClearCursorClasses();

// The picture of an effect ("BMP_Effects" of the subject archive) or cursor ("BMP_Cursors" of
// the main archive) class, registered on first use under the class's picture name. A class
// whose picture cannot be had gets an empty picture name and is not looked up again.
TPictureItem* GetEffectPicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneEffects* effect);
// The picture of a gauge class ("BMP_Interface" of the subject archive).
TPictureItem* GetGaugePicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneInterface* gauge);
TPictureItem* GetCursorPicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneCursor* cursor);
