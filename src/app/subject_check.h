#pragma once
#include <string>

#include "app/game_session.h"

// A subject whose classes or texts cannot be read is refused before its game starts, while the menu is
// still up: the player is told which file and which class (system message 0, and the game goes
// on) and true is returned. A subject that cannot be opened at all is left to the game's start,
// which ends the program with its own message.
bool RefuseDamagedSubject(const std::string& subjectPath, const TSessionHost& host);
