#pragma once
#include <string>
#include <vector>

// A level as its designer sees it: a name and the rows of its brick grid. Digits are bricks of
// that many hits, X stone, o a gate the ball flies through, V a vortex that bends it, b a
// builder that lays a row of bricks, letters of the tile table coloured tiles, . nothing.
struct LevelPlan {
  std::string Name;
  std::vector<std::string> Rows;
};

// A subject's levels in play order and what they share. The rest rises with the level's place
// in the order: the hits its bricks and tiles take, the balls' speed, how often targets come and
// which kinds, the share of harmful prizes; so the first level is a warm-up and the last one the
// hardest.
struct SubjectPlan {
  std::string Name;
  std::string Summary;             // the comment that heads the level text
  int CellWidth = 64;              // cells are half as high as wide
  std::vector<std::string> Music;  // one piece per group of levels, in order
  int LastPrizeEffect = 52;        // the effect of class 123: 52 takes the gun, 54 the glue
  std::vector<LevelPlan> Levels;
};

// The level text of the subject (the form the data tool packs): the game record, then a block
// per level with its bat, ball, bricks, prizes and targets.
std::string SubjectText(const SubjectPlan& plan);
// The difference a level's place makes: 0 for the first level, 1 for the last.
float Progress(size_t index, size_t count);

SubjectPlan EmberPlan();
SubjectPlan MosaicPlan();
