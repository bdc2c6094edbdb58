#pragma once
// The coloured tiles that a subject on the fine brick grid draws its pictures with: each is a
// brick class of its own (bricks are the classes 12..31), shown by one character in a level's
// grid. The picture tool draws them, the level tool places them; both read this table.
struct Tile {
  char Cell;
  int Id;
  const char* Name;
  int R, G, B;
};

inline constexpr Tile kTiles[] = {
    {'R', 18, "TileRed", 226, 52, 48},     {'O', 19, "TileOrange", 246, 140, 36},
    {'Y', 20, "TileYellow", 250, 214, 60}, {'G', 21, "TileGreen", 70, 176, 72},
    {'C', 22, "TileCyan", 60, 200, 214},   {'B', 23, "TileBlue", 50, 96, 210},
    {'P', 24, "TilePurple", 140, 70, 190}, {'K', 25, "TilePink", 244, 130, 180},
    {'W', 26, "TileWhite", 236, 236, 240}, {'N', 27, "TileBlack", 44, 44, 56},
    {'T', 28, "TileBrown", 136, 84, 48},
};
// The most hits a tile takes: one picture column per hit left.
inline constexpr int kTileToughness = 3;
