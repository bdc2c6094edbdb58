// Mosaic: thirty pictures laid in tiles on a fine grid of 32 x 16 bricks, eighteen to a row: the
// tile table's colours, the subject's brick stones (digits), stone, gates, vortexes and
// builders. The pictures grow denser and their tiles take more hits as the levels go on.
#include <cmath>
#include <functional>
#include <string>

#include "level_text.h"

namespace {

// Builds the plan for one set of thirty levels, each a name and rows of characters with one
// character per cell. Most pictures are typed out as strings in MosaicPlan; four are computed by
// small functions that pass a rule for a single cell to Drawn, which runs it over the grid and
// returns finished rows. Those rules keep no state, so a cell's character depends on its position
// alone. They hard-code 9 as the horizontal centre, half of this width, and so must change along
// with it.
constexpr int kWidth = 18;

// A picture computed cell by cell; `cell` gives the character of a column and row.
std::vector<std::string> Drawn(int rows, const std::function<char(float x, float y)>& cell) {
  std::vector<std::string> out;
  for (int y = 0; y < rows; ++y) {
    std::string row;
    // The half added to each index samples the cell at its middle. With 18 columns the middles run
    // from 0.5 to 17.5, so a centre at 9 falls between columns 8 and 9, and pictures that use only
    // the distance from it come out mirrored left and right.
    for (int x = 0; x < kWidth; ++x) row += cell(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    out.push_back(row);
  }
  return out;
}

// Distance from a centre in cell widths: a cell is half as high as wide.
float Reach(float x, float y, float cx, float cy) { return std::hypot(x - cx, (y - cy) / 2); }

// Concentric arches around a point just below the last of the ten rows, so only the upper side of
// the circles shows.
std::vector<std::string> Rainbow() {
  return Drawn(10, [](float x, float y) {
    // Bands count inwards from distance 9, one cell width each. Column 9 of row 0 lies about 5.02
    // from the centre, which leaves 3.98, so band 3 and a G. The cast truncates toward zero, so
    // distances between 9 and 10 also give band 0.
    const int band = static_cast<int>(9 - Reach(x, y, 9, 10.5f));
    // Cells within three cell widths of the centre reach band 6 or more and stay open, which
    // leaves the hollow under the arch. The bound of 6 must match the number of letters in the
    // string.
    return band >= 0 && band < 6 ? "ROYGBP"[band] : '.';
  });
}

std::vector<std::string> Diamond() {
  // Rings of tiles with open rings between them, around a stone heart.
  return Drawn(11, [](float x, float y) {
    // Adding the two distances instead of taking a hypotenuse gives straight slanting sides. A row
    // counts for 1/1.4 of a column, about 0.71, so in row 0 the middle columns are already at ring
    // 4, and the rings beyond it show only to the left and right.
    const int ring = static_cast<int>(std::abs(x - 9) + std::abs(y - 5.5f) / 1.4f);
    // Just two cells qualify, columns 8 and 9 of the middle row, at 0.5 each; the rows next to it
    // start at 1.21.
    if (ring == 0) return 'X';
    // Rings 2, 5 and 8 are the open ones, so the letters used are those at 1, 3, 4, 6 and 7.
    // Column 12 of row 5 has distance 3.5, ring 3, and gets a B.
    return ring < 9 && ring % 3 != 2 ? "XWCBPBCW"[ring % 8] : '.';
  });
}

std::vector<std::string> Chequerboard() {
  // Every other square left open, so the ball finds its way in.
  return Drawn(8, [](float x, float y) {
    // Truncating drops the half that Drawn added and gives back the whole column and row, which
    // the remainders below need.
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    // The first and last rows are solid borders, with an 'o' in columns 2, 8 and 14. The 7 is the
    // last row of the 8 asked for above, so the two change together.
    if (cy == 0 || cy == 7) return cx % 6 == 2 ? 'o' : '2';
    // A square is two columns wide and one row high. In row 1, columns 0 and 1 give 0 + 1, odd and
    // open, while columns 2 and 3 give 1 + 1, even and filled; row 2 swaps them.
    if ((cx / 2 + cy) % 2 != 0) return '.';
    // Squares start on even columns, so each filled one is a W followed by an N.
    return cx % 2 == 0 ? 'W' : 'N';
  });
}

// Polar pattern: the distance from the centre picks the colour, and the angle decides whether the
// cell is filled.
std::vector<std::string> RoseWindow() {
  return Drawn(11, [](float x, float y) {
    const float r = Reach(x, y, 9, 5.5f);
    if (r >= 9) return '.';
    // At eleven rows this frame comes out as columns 0 and 17 alone, since column 1 stays below 8
    // even in the corners. Returning here also keeps the ring below in 0 to 7, the valid indexes
    // of the eight letters.
    if (r >= 8) return 'X';
    // The height is halved as in Reach, so the spokes have equal angles on screen and not merely
    // in grid units.
    const float a = std::atan2((y - 5.5f) / 2, x - 9);
    // Shifts the angle from -pi..pi to start at zero, then cuts the full turn into twelve spokes
    // of 30 degrees. Column 11 of row 1 has an angle of about -0.67, which gives 4.71 and spoke 4;
    // it is even, and at distance 3.2 the cell takes letter 3, P.
    const int spoke = static_cast<int>(std::floor((a + 3.1416f) * 12 / 6.2832f));
    const int ring = static_cast<int>(r);
    const char* const rings = "YORPBCGK";
    // Every other spoke is glass the ball flies through, past the heart.
    if (spoke % 2 != 0) return ring < 2 ? rings[ring + 3] : '.';
    return rings[ring];
  });
}

}  // namespace

// Returns a fresh plan by value on each call, computing the drawn pictures anew.
SubjectPlan MosaicPlan() {
  SubjectPlan plan;
  plan.Name = "Mosaic";
  // The count, the width and the names of the first and last pictures are plain text here, so a
  // change to the levels has to be repeated by hand.
  plan.Summary =
      "thirty pictures laid in tiles, eighteen to a row, from a first row of tesserae to a rose window.";
  plan.CellWidth = 32;
  // The names must match files that music_pieces.cpp writes: mosaic1, mosaic2 and level2 are
  // composed there. The first piece is listed twice.
  plan.Music = {"mosaic1.mid", "mosaic2.mid", "level2.mid", "mosaic1.mid"};
  plan.LastPrizeEffect = 54;
  // Levels stand in playing order. Typed rows need not be kWidth long: Heart uses 14 characters
  // and Crown 17, whereas the computed pictures have 18 in every row.
  plan.Levels = {
      {"Tesserae", {"", "", "RROOYYGGCCBBPPKK", "", "RROOYYGGCCBBPPKK"}},
      {"The Key",
       {"", "...YYYY..........", "..YY..YY.........", ".YY....YYYYYYYYYYY", ".YY....YYYYYYYYYYY",
        "..YY..YY.....YY.YY", "...YYYY......YY.YY"}},
      {"Invader",
       {"", "....G........G....", ".....G......G.....", "....GGGGGGGGGG....", "...GGNGGGGGGNGG...",
        "..GGGGGGGGGGGGGG..", "..G.GGGGGGGGGG.G..", "..G.G........G.G..", ".....GGG..GGG....."}},
      {"Rainbow", Rainbow()},
      {"Sailboat",
       {"........N.........", "........NW........", ".......WNWW.......", "......WWNWWW......",
        ".....WWWNWWWW.....", "....WWWWNWWWWW....", "...WWWWWNWWWWWW...", "........N.........",
        "..TTTTTTTTTTTTTT..", "...TTTTTTTTTTTT...", "", "b................."}},
      {"Moon and Stars",
       {"..Y..........W....", "........YYYY......", "......YYYY........", ".....YYYY.......Y.",
        "....YYYYY.........", "....YYYYY...V.....", "....YYYYY.........", ".....YYYY.........",
        "......YYYY....Y...", ".W......YYYY......", "...........W......"}},
      {"Anchor",
       {".......BBBB.......", "......BB..BB......", ".......BBBB.......", "........BB........",
        "....BBBBBBBBBB....", "........BB........", "........BB........", ".B......BB......B.",
        ".BB.....BB.....BB.", "..BB....BB....BB..", "...BBBBBBBBBBBB...", ".....BBBBBBBB....."}},
      {"Heart",
       {"..RRR....RRR..", ".RRRRR..RRRRR.", "RRKRRRRRRRRRRR", "RKRRRRRRRRRRRR", "RRRRRRRRRRRRRR",
        ".RRRRRRRRRRRR.", "..RRRRRRRRRR..", "...RRRRRRRR...", "....RRRRRR....", ".....RRRR.....",
        "......RR......"}},
      {"Star",
       {"........YY........", ".......YYYY.......", ".......YYYY.......", "YYYYYYYYYYYYYYYYYY",
        "..YYYYYYYYYYYYYY..", "....YYYYYYYYYY....", ".....YYYYYYYY.....", "....YYYYYYYYYY....",
        "...YYYYY..YYYYY...", "..YYYY......YYYY..", ".YYY..........YYY."}},
      {"Flower",
       {".....KK..KK.....", "....KKKKKKKK....", "...KKKYYYYKKK...", "....KKYOOYKK....", "...KKKYYYYKKK...",
        "....KKKKKKKK....", ".....KK.GKK.....", "........G.......", "....GG..G..GG...", ".....GG.G.GG....",
        "......GGGGG....."}},
      {"Smile",
       {"....YYYYYY....", "..YYYYYYYYYY..", ".YYYNYYYYNYYY.", "YYYYNYYYYNYYYY", "YYYYYYYYYYYYYY",
        "YYNYYYYYYYYNYY", ".YYNNYYYYNNYY.", "..YYYNNNNYYY..", "....YYYYYY...."}},
      {"Umbrella",
       {"........N.........", ".....RRRRRRRR.....", "...RRRRWWRRRRRR...", "..RRRRWWWWRRRRRRR.",
        ".RRRRWWWWWWRRRRRR.", "RRRRRRRRRRRRRRRRRR", "........N.........", "........N.........",
        "........N..N......", ".........NN.......", "", "111111111111111111"}},
      {"Fish",
       {"......BBBBB.......", "....BBCCCCCBB...BB", "..BBCCWNCCCCCB.BCB", ".BCCCCNNCCCCCCBBCB",
        "BCCCCCCCCCCCCCCCCB", ".BCCCCCCCCCCCCBBCB", "..BBCCCCCCCCCB.BCB", "....BBCCCCCBB...BB",
        "......BBBBB......."}},
      {"Mushroom",
       {".....RRRRRR.....", "...RRWWRRRRRR...", "..RRWWWRRRWWRR..", ".RRRRRRRRRWWWRR.", ".RRWWRRRRRRRRRR.",
        "RRWWWRRRRWWRRRRR", "RRRRRRRRWWWWRRRR", "....WWWWWWWW....", ".....WWNWWNW....", ".....WWWWWWW....",
        "......WWWWW....."}},
      {"Rocket",
       {"........WW........", ".......WRRW.......", "......WWWWWW......", "......WCCCWW......",
        "......WCCCWW......", "......WWWWWW......", ".....RWWWWWWR.....", "....RRWWWWWWRR....",
        "....RR.WWWW.RR....", "........OO........", ".......OYYO.......", "........OO........",
        "X.......XX.......X"}},
      {"Butterfly",
       {".PPPP......PPPP.", "PPKKPP.NN.PPKKPP", "PKKKKPPNNPPKKKKP", "PKKYKKPNNPKKYKKP", "PPKKKKPNNPKKKKPP",
        ".PPPPPPNNPPPPPP.", "..PPCCPNNPCCPP..", ".PPCCCPNNPCCCPP.", ".PPPPP.NN.PPPPP.", "..PPP..N...PPP.."}},
      {"Apple",
       {"........T.........", ".......TG.GG......", "........TGG.......", "....RRRRTRRRR.....",
        "...RRWRRRRRRRR....", "..RRWRRRRRRRRRR...", "..RRRRRRRRRRRRR...", "..RRRRRRRRRRRRR...",
        "...RRRRRRRRRRR....", "....RRRRRRRRR.....", ".....RRR.RRR......"}},
      {"Tabby Cat",
       {"..O..........O..", "..OO........OO..", "..OOO......OOO..", "..OOOOOOOOOOOO..", ".OOTOOTOOTOOTOO.",
        ".OOGGOOOOOOGGOO.", ".OOGNOOOOOONGOO.", ".OOOOOOKKOOOOOO.", "WOOOOOOOOOOOOOOW", "..OOOOWWWWOOOO..",
        "...OOOOOOOOOO...", "", "b..............."}},
      {"Tree",
       {"......GGGGGG......", "....GGGGGGGGGG....", "...GGGRGGGGGGGG...", "..GGGGGGGGGRGGGG..",
        "..GGRGGGGGGGGGGG..", "...GGGGGGGRGGGG...", "....GGGGGGGGGG....", "......GGTTGG......",
        "........TT........", "........TT........", "......TTTTTT......", "XXX............XXX"}},
      {"Crown",
       {"Y.......Y.......Y", "YY.....YYY.....YY", "YYY...YYYYY...YYY", "YYYY.YYYYYYY.YYYY",
        "YYYYYYYYYYYYYYYYY", "YRYYYBYYYYYBYYYRY", "YYYYYYYYYYYYYYYYY", "OOOOOOOOOOOOOOOOO", "",
        "...o....o....o..."}},
      {"Owl",
       {"...TT........TT...", "...TTTTTTTTTTTT...", "..TTWWWTTTTWWWTT..", "..TWWNWWTTWWNWWT..",
        "..TWWNWWTTWWNWWT..", "..TTWWWTOOTWWWTT..", "..TTTTTTOOTTTTTT..", "..TTYTYTTTTYTYTT..",
        "...TTYTYTTYTYTT...", "....TTTTTTTTTT....", ".....OO....OO....."}},
      {"House",
       {"........RR........", "......RRRRRR..NN..", "....RRRRRRRRRRNN..", "..RRRRRRRRRRRRRR..",
        "RRRRRRRRRRRRRRRRRR", "..WWWWWWWWWWWWWW..", "..WCCWWWTTWWWCCW..", "..WCCWWWTTWWWCCW..",
        "..WWWWWWTTWWWWWW..", "..WWWWWWTTWWWWWW..", "GGGGGGGGGGGGGGGGGG"}},
      {"Lighthouse",
       {".......YYYY.......", "YYYYY..NNNN..YYYYY", ".......RRRR.......", ".......WWWW.......",
        ".......RRRR.......", ".......WWWW.......", "......RRRRRR......", "......WWWWWW......",
        "......RRRRRR......", "TTTTTTTTTTTTTTTTTT", "BBCCBBBCCBBBBCCBBB", "", "V................V"}},
      {"Chequerboard", Chequerboard()},
      {"Snail",
       {"......OOOOO.......", "....OOTTTTTOO.....", "...OTTOOOOOTTO....", "..OTOOTTTTOOTOO...",
        "..OTOTTOOOTOTTO...", "..OTOTOOTTOTOTO...", "..OTOTTOOOTOTO....", "..OOTOOTTTOOTO..CC",
        "...OOTTOOOTTO...CC", "GGGGGGGGGGGGGGGGGG"}},
      {"Castle",
       {"W.W.W...RR...W.W.W", "WWWWW..WWWW..WWWWW", "WNWNW..WNNW..WNWNW", "WWWWWWWWWWWWWWWWWW",
        "WWWNWWWWWWWWWWNWWW", "WWWWWWWNNNNWWWWWWW", "XX....NNNNNN....XX"}},
      {"Diamond", Diamond()},
      {"Parrot",
       {".......RRRR.......", "......RRRRRR......", ".....RRWNRRRY.....", ".....RRRRRRYYN....",
        "....RRRRRRR.YY....", "....GGRRRRR.......", "...GGGGRRRR.......", "...GGBBGGRR.......",
        "..GGBBBBGGR.......", "..GBBBYYBBG.......", ".TTTTTTTTTTTTTTTT.", "...BB..BB.........",
        "..BB..BB.........."}},
      {"Peacock",
       {"C.B.C.B.C.B.C.B.C.", ".BGB.BGB.BGB.BGB..", "CGYGCGYGCGYGCGYGC.", ".BGB.BGB.BGB.BGB..",
        "..B.CBGBGBGBC.B...", "....BGBBBBGB......", ".....BGBBGB.......", "......BBBB........",
        ".......BB.........", ".......YY.........", "......TTTT........", "XXXX.XXXXXX.XXXXXX"}},
      {"Rose Window", RoseWindow()},
  };
  return plan;
}
