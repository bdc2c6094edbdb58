// The picture names of the medals and ranks: the game shows them by these names and the picture
// generator draws them under the same ones.
#pragma once
#include <array>

// The pictures of the ten medals and the nineteen ranks, in number order from 1.
inline constexpr std::array<const char*, 10> kMedalPictures = {
    "Score_stealer", "Crafty_paddle", "Gilded_cannon-ball", "Fortunate_hunt", "Thirst_for_life",
    "Step_ahead",    "Famous_hunter", "Unique_fortune",     "Clean_sheet",    "Better_then_best"};
inline constexpr std::array<const char*, 19> kRankPictures = {"private",
                                                              "corporal",
                                                              "second_sergeant",
                                                              "sergeant",
                                                              "sergent-chief",
                                                              "master_sergeant",
                                                              "second_lieutenant",
                                                              "first_lieutenant",
                                                              "captain",
                                                              "major",
                                                              "lt_colonel",
                                                              "colonel",
                                                              "master_colonel",
                                                              "brigadier_general",
                                                              "major_general",
                                                              "general",
                                                              "general_of_the_rocket",
                                                              "marshal",
                                                              "generalissimo"};
