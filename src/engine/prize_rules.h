#pragma once
#include <cstdint>

class TGPObject;

// The prize class to drop when Object breaks, for a draw R in 0..999, or -1: the first entry
// of the prize table whose open interval holds R; indestructible objects and targets drop
// nothing, and a prize already falling does not fall twice.
int32_t PickPrizeClass(TGPObject& object, int32_t r);

// The fire action of the bat: with Fire its weapon fires; every ball it carries is launched
// upwards, aimed by where it sits on the bat.
void Launch(TGPObject& bat, bool fire);
