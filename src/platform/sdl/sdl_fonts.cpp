// Text drawing with SDL2_ttf (FreeType). It needs no video subsystem, so the headless backend
// draws the same text as the window does.
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/fonts.h"
#include "platform/sys/text.h"

namespace platform {
namespace {

// The desktop faces the screens name, and the shipped family (and style) drawn in their place.
struct Substitute {
  // Must be written in lower case, because ResolveFace compares it with a name that has been
  // through LowerAscii.
  const char* Face;
  // Has the form of a key in faces_, so a styled entry is the family, a space and the style. An
  // entry whose family has not been loaded is passed over.
  const char* Family;
};
constexpr Substitute kSubstitutes[] = {
    {"arial", "dejavu sans"},
    {"arial bold", "dejavu sans bold"},
    {"arial black", "dejavu sans bold"},
    {"tahoma", "dejavu sans"},
    {"verdana", "dejavu sans"},
    {"ms sans serif", "dejavu sans"},
    {"microsoft sans serif", "dejavu sans"},
    {"comic sans ms", "dejavu sans"},
    {"impact", "dejavu sans bold"},
    {"times new roman", "dejavu serif"},
    {"georgia", "dejavu serif"},
    {"courier new", "dejavu sans mono"},
    {"courier", "dejavu sans mono"},
    {"lucida console", "dejavu sans mono"},
};
// ResolveFace also appends " bold" to this, so both forms have to match keys that AddFontFile
// makes.
constexpr const char* kDefaultFamily = "dejavu sans";

// A rendered run of text: coverage 0..255 per pixel.
struct Coverage {
  // Alpha holds Width * Height bytes row by row without padding, so pixel (x, y) is at y * Width +
  // x.
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Alpha;
};

// Finds a font file for a face name, lays the text out in lines, renders each line to a colourless
// coverage mask and blends that into the surface. Measure and Draw share Open and Lines, so a
// measured size agrees with the line breaks drawn. Both also change the caches and key_, even when
// the same text comes again, so calls must not overlap between threads.
class TtfFonts final : public Fonts {
 public:
  TtfFonts() { ready_ = TTF_Init() == 0; }  // a start of its own: the library counts them
  ~TtfFonts() override {
    for (auto& [path, sizes] : open_)
      for (auto& [size, font] : sizes) TTF_CloseFont(font);
    // TTF_Quit is left to process end: other code may still hold fonts of its own.
  }

  // Looks at the folder itself, not its subfolders. A folder that cannot be opened gives an empty
  // range through `ec`, and the result is then false.
  bool UseFolder(const std::string& folder) override {
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string ext = LowerAscii(entry.path().extension().string());
      if (ext == ".ttf" || ext == ".otf") files.push_back(entry.path().string());
    }
    // Directory order is unspecified. Sorting makes it repeatable which file wins when several
    // claim the same face.
    std::sort(files.begin(), files.end());
    bool any = false;
    // AddFontFile stands first so that it runs for every file; with `any` in front, loading would
    // stop after the first success.
    for (const std::string& file : files) any = AddFontFile(file) || any;
    return any;
  }

  // Opens the file just to read its names; the size of 12 plays no part in later drawing. A "Bold"
  // file of family "DejaVu Sans" is entered as "dejavu sans bold", and also as plain "dejavu sans"
  // while nothing else holds that name. A regular file takes the plain name over whenever it
  // arrives.
  bool AddFontFile(const std::string& path) override {
    if (!ready_) return false;
    TTF_Font* font = TTF_OpenFont(path.c_str(), 12);
    if (font == nullptr) return false;
    const char* family = TTF_FontFaceFamilyName(font);
    const char* style = TTF_FontFaceStyleName(font);
    // The name pointers belong to the font, so they are copied into strings before it is closed.
    const std::string fam = LowerAscii(family ? family : std::filesystem::path(path).stem().string());
    const std::string sty = LowerAscii(style ? style : "");
    TTF_CloseFont(font);
    const bool regular = sty.empty() || sty == "book" || sty == "regular" || sty == "normal";
    // A new file can change what any name resolves to, including names that earlier fell back to a
    // default.
    resolved_.clear();
    if (regular || !faces_.count(fam)) faces_[fam] = path;
    if (!sty.empty()) faces_[fam + " " + sty] = path;
    files_[path] = fam;
    return true;
  }

  bool RemoveFontFile(const std::string& path) override {
    if (files_.erase(path) == 0) return false;
    resolved_.clear();
    // One file can stand under two keys, the plain family and the family with its style, so the
    // whole map is searched.
    for (auto it = faces_.begin(); it != faces_.end();)
      it = it->second == path ? faces_.erase(it) : std::next(it);
    return true;
  }

  // Tries the exact name, then the substitute table, then the default family, then the first face
  // in key order. "Verdana Bold" has no table entry of its own, so if no such font is loaded it
  // ends at the default family's bold. The result is empty only when no face is loaded.
  std::string ResolveFace(std::string_view face) override {
    const std::string key = LowerAscii(face);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    for (const Substitute& s : kSubstitutes)
      if (key == s.Face)
        if (auto it = faces_.find(s.Family); it != faces_.end()) return it->second;
    // A bold face keeps its weight when only the family is unknown.
    const bool bold = key.size() > 5 && key.ends_with(" bold");
    if (bold)
      if (auto it = faces_.find(std::string(kDefaultFamily) + " bold"); it != faces_.end()) return it->second;
    if (auto it = faces_.find(kDefaultFamily); it != faces_.end()) return it->second;
    return faces_.empty() ? std::string() : faces_.begin()->second;
  }

  // An empty text still lays out as one empty line, so it measures zero wide and one line skip
  // high.
  TPoint Measure(const TextStyle& style, std::string_view text, int32_t width, uint32_t flags) override {
    TTF_Font* font = Open(style);
    if (font == nullptr) return {};
    const std::vector<std::string>& lines = Lines(font, text, width, flags);
    int32_t w = 0;
    for (const std::string& line : lines) w = std::max(w, LineWidth(font, line));
    return TPoint{w, static_cast<int32_t>(lines.size()) * TTF_FontLineSkip(font)};
  }

  void Draw(Surface& dest, const TextStyle& style, const TRect& box, std::string_view text,
            uint32_t flags) override {
    TTF_Font* font = Open(style);
    if (font == nullptr || text.empty()) return;
    const std::vector<std::string>& lines = Lines(font, text, box.Width(), flags);
    const int32_t skip = TTF_FontLineSkip(font);
    const int32_t blockHeight = static_cast<int32_t>(lines.size()) * skip;
    int32_t top = box.Top;
    // A block taller than the box gets a negative offset: a 60 pixel block in a 40 pixel box
    // starts 10 pixels above it.
    if (flags & dtVCenter) top = box.Top + (box.Height() - blockHeight) / 2;

    TRect clip = dest.Clip();
    // The box limits only unrotated text. Rotated text may leave it and is cut just by the
    // surface's own clip.
    if (!(flags & dtNoClip) && style.Angle == 0 && !IntersectRect(clip, clip, box)) return;

    if (style.Angle == 0) {
      for (size_t i = 0; i < lines.size(); ++i) {
        const Coverage* run = Render(font, style, lines[i]);
        // An empty line has no run, but its index still counts, so it leaves a blank line's
        // height.
        if (run == nullptr) continue;
        const int32_t x = AlignedX(box, run->Width, flags);
        BlendCoverage(dest, clip, *run, x, top + static_cast<int32_t>(i) * skip, style.Color);
      }
      return;
    }
    // Rotated text turns the laid-out block about its top-left corner.
    int32_t blockWidth = 0;
    std::vector<const Coverage*> runs;
    for (const std::string& line : lines) {
      runs.push_back(Render(font, style, line));
      if (runs.back()) blockWidth = std::max(blockWidth, runs.back()->Width);
    }
    Coverage block;
    block.Width = blockWidth;
    block.Height = blockHeight;
    block.Alpha.assign(static_cast<size_t>(blockWidth) * std::max(blockHeight, 0), 0);
    for (size_t i = 0; i < runs.size(); ++i) {
      if (!runs[i]) continue;
      // Lines are aligned against the widest run here; the block as a whole is aligned in the box
      // afterwards.
      const int32_t dx = (flags & dtCenter)  ? (blockWidth - runs[i]->Width) / 2
                         : (flags & dtRight) ? blockWidth - runs[i]->Width
                                             : 0;
      for (int32_t y = 0; y < runs[i]->Height; ++y) {
        const int32_t by = static_cast<int32_t>(i) * skip + y;
        // A run can be taller than the line skip, so the last line may reach past the block's
        // rows.
        if (by < 0 || by >= blockHeight) continue;
        for (int32_t x = 0; x < runs[i]->Width; ++x)
          block.Alpha[static_cast<size_t>(by) * blockWidth + dx + x] =
              runs[i]->Alpha[static_cast<size_t>(y) * runs[i]->Width + x];
      }
    }
    const int32_t originX = AlignedX(box, blockWidth, flags);
    DrawRotated(dest, dest.Clip(), block, originX, top, style.Angle, style.Color);
  }

 private:
  // The file a face is drawn with, resolved once per face name.
  const std::string& Resolved(std::string_view face) {
    // The empty result of a failed search is kept as well, until a font is added or removed.
    auto it = resolved_.find(face);
    if (it == resolved_.end()) it = resolved_.emplace(std::string(face), ResolveFace(face)).first;
    return it->second;
  }

  // Returns a font owned by open_, which the caller must not close. There is one font for each
  // file and size, and it stays open until the destructor runs.
  TTF_Font* Open(const TextStyle& style) {
    if (!ready_ || style.Size <= 0) return nullptr;
    const std::string& path = Resolved(style.Face);
    if (path.empty()) return nullptr;
    auto file = open_.find(path);
    if (file == open_.end()) file = open_.emplace(path, std::map<int32_t, TTF_Font*>{}).first;
    if (auto it = file->second.find(style.Size); it != file->second.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), style.Size);
    // Failures are not stored, so the next call tries the file again.
    if (font != nullptr) file->second[style.Size] = font;
    return font;
  }

  // The lines of a text as Layout splits it, kept for the frames that draw it again: laying a
  // text out measures each of its words.
  const std::vector<std::string>& Lines(TTF_Font* font, std::string_view text, int32_t width,
                                        uint32_t flags) {
    // The fixed-size fields come before the text, so two different requests cannot give the same
    // bytes. The font's address can stand for face and size because fonts in open_ are not closed
    // while the caches are in use.
    key_.clear();
    key_.append(reinterpret_cast<const char*>(&font), sizeof font);
    key_.append(reinterpret_cast<const char*>(&width), sizeof width);
    key_.append(reinterpret_cast<const char*>(&flags), sizeof flags);
    key_.append(text);
    if (auto it = layouts_.find(std::string_view(key_)); it != layouts_.end()) return it->second;
    // Emptying the map ends the references returned by earlier calls, so a result must not be held
    // across another call of Lines.
    if (layouts_.size() >= kCacheSize) layouts_.clear();
    return layouts_.emplace(key_, Layout(font, text, width, flags)).first->second;
  }

  // An empty line or a failed measurement counts as zero wide.
  static int32_t LineWidth(TTF_Font* font, const std::string& line) {
    int w = 0;
    int h = 0;
    if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
    return w;
  }

  // Centring wins if both flags are set. With a box from 10 to 110 and a run 40 wide, centred text
  // starts at 40 and right-aligned text at 70.
  static int32_t AlignedX(const TRect& box, int32_t width, uint32_t flags) {
    if (flags & dtCenter) return box.Left + (box.Width() - width) / 2;
    if (flags & dtRight) return box.Right - width;
    return box.Left;
  }

  // Splits the text into the lines it is drawn as: at line breaks, and with word break at the
  // last space that keeps a line inside the width (a single word wider than the box stays whole).
  static std::vector<std::string> Layout(TTF_Font* font, std::string_view text, int32_t width,
                                         uint32_t flags) {
    // Dropping '\r' makes a "\r\n" pair a single break.
    std::string expanded;
    for (char c : text) {
      if (c == '\t')
        expanded += "        ";
      else if (c != '\r')
        expanded += c;
    }
    std::vector<std::string> paragraphs;
    if (flags & dtSingleLine) {
      std::replace(expanded.begin(), expanded.end(), '\n', ' ');
      paragraphs.push_back(expanded);
    } else {
      size_t start = 0;
      // The text after the last break is always added, so "a\n" gives "a" and an empty line.
      while (true) {
        const size_t nl = expanded.find('\n', start);
        paragraphs.push_back(
            expanded.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
      }
    }
    if (!(flags & dtWordBreak) || (flags & dtSingleLine) || width <= 0) return paragraphs;
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
      std::string line;
      size_t pos = 0;
      // The `<=` lets the empty word after a trailing space, or an empty paragraph, take one turn.
      // For "ab cd" pos goes 0, 3, 6 and the loop ends, as 6 is past the size of 5.
      while (pos <= paragraph.size()) {
        size_t space = paragraph.find(' ', pos);
        if (space == std::string::npos) space = paragraph.size();
        const std::string word = paragraph.substr(pos, space - pos);
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && LineWidth(font, candidate) > width) {
          lines.push_back(line);
          line = word;
        } else {
          line = candidate;
        }
        pos = space + 1;
      }
      lines.push_back(line);
    }
    return lines;
  }

  // Returns a mask owned by cache_, or null for an empty line or a failed rendering. The key is
  // made from `style`, not from `font`, so `font` must be the one Open gives for that style.
  // Colour is not in the key because it is applied only when blending.
  const Coverage* Render(TTF_Font* font, const TextStyle& style, const std::string& line) {
    if (line.empty()) return nullptr;
    // The key is built in a kept buffer: a run drawn again is found without allocating.
    key_ = Resolved(style.Face);
    char size[12];
    // The separators keep the parts distinct: without them, size 1 with "2x" and size 12 with "x"
    // would make the same key.
    key_ += '\x1f';
    key_.append(size, std::to_chars(size, size + sizeof size, style.Size).ptr);
    key_ += '\x1f';
    key_ += line;
    if (auto it = cache_.find(std::string_view(key_)); it != cache_.end()) {
      // Splicing moves the node to the front without invalidating the iterator stored beside the
      // run.
      order_.splice(order_.begin(), order_, it->second.second);
      return &it->second.first;
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (s == nullptr) return nullptr;
    Coverage run;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (argb == nullptr) return nullptr;
    run.Width = argb->w;
    run.Height = argb->h;
    run.Alpha.resize(static_cast<size_t>(run.Width) * run.Height);
    for (int32_t y = 0; y < run.Height; ++y) {
      // Rows are stepped by pitch, in bytes, since a surface row may be padded beyond its pixels.
      // Alpha is the top byte of an ARGB8888 pixel.
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int32_t x = 0; x < run.Width; ++x)
        run.Alpha[static_cast<size_t>(y) * run.Width + x] = row[x] >> 24;
    }
    SDL_FreeSurface(argb);
    // Screens show the same few texts frame after frame; keep the most recent runs.
    if (cache_.size() >= kCacheSize) {
      // The map entry goes first, while the list node that holds its key still exists.
      cache_.erase(order_.back());
      order_.pop_back();
    }
    order_.push_front(key_);
    auto [it, inserted] = cache_.emplace(key_, std::make_pair(std::move(run), order_.begin()));
    return &it->second.first;
  }

  // `colorRef` has red in its low byte. The 565 channels are widened to 0..255 before mixing, so a
  // 5-bit 16 becomes 131. `a` must not exceed 255, or the unsigned 255 - a would wrap.
  static void BlendPixel(Color565& p, uint32_t colorRef, uint32_t a) {
    const uint32_t r = colorRef & 0xFF, g = (colorRef >> 8) & 0xFF, b = (colorRef >> 16) & 0xFF;
    const uint32_t dr = ((p >> 11) & 0x1F) * 255 / 31, dg = ((p >> 5) & 0x3F) * 255 / 63,
                   db = (p & 0x1F) * 255 / 31;
    p = Rgb565(static_cast<uint8_t>((r * a + dr * (255 - a)) / 255),
               static_cast<uint8_t>((g * a + dg * (255 - a)) / 255),
               static_cast<uint8_t>((b * a + db * (255 - a)) / 255));
  }

  static void BlendCoverage(Surface& dest, const TRect& clip, const Coverage& run, int32_t x0, int32_t y0,
                            uint32_t colorRef) {
    // Limiting the ranges first keeps both indexes in bounds. With x0 at -3 and a clip starting at
    // 0, reading begins at column 3 of the run.
    const int32_t yStart = std::max(y0, clip.Top), yEnd = std::min(y0 + run.Height, clip.Bottom);
    const int32_t xStart = std::max(x0, clip.Left), xEnd = std::min(x0 + run.Width, clip.Right);
    for (int32_t y = yStart; y < yEnd; ++y) {
      Color565* row = dest.Row(y);
      const uint8_t* src = run.Alpha.data() + static_cast<size_t>(y - y0) * run.Width;
      for (int32_t x = xStart; x < xEnd; ++x) {
        const uint8_t a = src[x - x0];
        if (a != 0) BlendPixel(row[x], colorRef, a);
      }
    }
  }

  // Turns the block by `angle` degrees counter-clockwise about (ox, oy), sampling bilinearly.
  static void DrawRotated(Surface& dest, const TRect& clip, const Coverage& block, int32_t ox, int32_t oy,
                          double angle, uint32_t colorRef) {
    if (block.Width <= 0 || block.Height <= 0) return;
    const double rad = angle * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    // Screen y grows downwards, so a counter-clockwise turn maps (u, v) to (u c + v s, -u s + v c).
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The fourth corner is the pivot, which the zero starting values already cover. At 90 degrees
    // a 100 by 20 block spans about x 0..20 and y -100..0, so the text runs upwards.
    for (auto [u, v] :
         {std::pair<double, double>{block.Width, 0}, {0, block.Height}, {block.Width, block.Height}}) {
      const double x = u * c + v * s, y = -u * s + v * c;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const int32_t x0 = std::max(clip.Left, ox + static_cast<int32_t>(std::floor(minX)));
    const int32_t x1 = std::min(clip.Right, ox + static_cast<int32_t>(std::ceil(maxX)) + 1);
    const int32_t y0 = std::max(clip.Top, oy + static_cast<int32_t>(std::floor(minY)));
    const int32_t y1 = std::min(clip.Bottom, oy + static_cast<int32_t>(std::ceil(maxY)) + 1);
    // Coverage outside the block reads as zero, which makes the turned edges fade out.
    const auto at = [&](int32_t u, int32_t v) -> double {
      if (u < 0 || v < 0 || u >= block.Width || v >= block.Height) return 0;
      return block.Alpha[static_cast<size_t>(v) * block.Width + u];
    };
    for (int32_t y = y0; y < y1; ++y) {
      Color565* row = dest.Row(y);
      for (int32_t x = x0; x < x1; ++x) {
        // Goes backwards from each screen pixel to the block, so the result has no holes. The
        // halves move to the pixel centre and back; at angle 0, x - ox = 5 gives u = 5 exactly.
        const double dx = x - ox + 0.5, dy = y - oy + 0.5;
        const double u = dx * c - dy * s - 0.5, v = dx * s + dy * c - 0.5;
        // floor, not a plain cast, is needed left of zero: u = -0.25 must give column -1 with fu =
        // 0.75.
        const int32_t iu = static_cast<int32_t>(std::floor(u)), iv = static_cast<int32_t>(std::floor(v));
        const double fu = u - iu, fv = v - iv;
        // Weights the four neighbours by nearness: with fu = 0.25, fv = 0 and values 200 and 100,
        // the result is 175.
        const double a = at(iu, iv) * (1 - fu) * (1 - fv) + at(iu + 1, iv) * fu * (1 - fv) +
                         at(iu, iv + 1) * (1 - fu) * fv + at(iu + 1, iv + 1) * fu * fv;
        if (a >= 1) BlendPixel(row[x], colorRef, static_cast<uint32_t>(std::min(a, 255.0)));
      }
    }
  }

  // Limits layouts_ and cache_ separately: the first is emptied when full, the second loses its
  // least recently used run.
  static constexpr size_t kCacheSize = 512;
  bool ready_ = false;
  std::map<std::string, std::string> faces_;  // lower-case family (and style) -> file
  std::map<std::string, std::string> files_;  // file -> family
  // Keys built in key_ find their entries without a copy.
  struct Hash {
    using is_transparent = void;
    // Together with std::equal_to<> this allows lookup by string_view; stored strings and views
    // are hashed by the same function, so equal text gives equal hashes.
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::map<std::string, std::string, std::less<>> resolved_;               // face as named -> file
  std::map<std::string, std::map<int32_t, TTF_Font*>, std::less<>> open_;  // file -> size -> font
  std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> layouts_;
  // Holds one key for each entry of cache_, and each entry keeps the iterator to its key here, so
  // both must be changed together.
  std::list<std::string> order_;  // most recently used first
  std::unordered_map<std::string, std::pair<Coverage, std::list<std::string>::iterator>, Hash,
                     std::equal_to<>>
      cache_;
  // Scratch buffer that Lines and Render each rebuild from the start; its contents mean nothing
  // between calls.
  std::string key_;
};

}  // namespace

// The one instance is built on the first call, which is also when this class starts SDL_ttf.
Fonts& Fonts::System() {
  static TtfFonts fonts;
  return fonts;
}

}  // namespace platform
