// Fonts: TrueType reading and signed-distance baking with stb_truetype, UTF-8
// decoding, and text layout.
#include "platform/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/engine.h"
#include "platform/shared.h"

namespace fw {

namespace {

// Turns text into textured quads. Load reads a font file and derives its metrics; Layout decodes
// the text, bakes glyphs not met before into the font's atlas, breaks lines, then walks a pen
// along them emitting quads. Baking fills mutable state behind a const Font, so the atlas and its
// version can change with a Layout. Metrics are kept in lines, where 1 is ascent minus descent,
// and multiplied by the size at layout. Field reading and LoadFont share one cache keyed by asset
// path.
constexpr float kBakePixels = 40;  // glyph height in the atlas
constexpr int kPadding = 6;        // distance field reach around each glyph, in atlas pixels
constexpr unsigned char kOnEdge = 128;
// About 21.3 levels a pixel, so the field falls from 128 on the outline to 0 at 6 pixels outside,
// just where the padding ends.
constexpr float kDistanceScale = 128.0f / kPadding;

// The baked ranges: ASCII and Latin-1.
bool Baked(char32_t c) { return (c >= 32 && c < 127) || (c >= 160 && c < 256); }

// Malformed input never fails: a stray, cut-off or badly continued byte becomes '?' and decoding
// resumes at the next byte.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    // The mask drops the length bits of the lead byte. For C3 A9, C3 & 1F is 3, then 3 << 6 | 29
    // (hex) gives 233, é.
    char32_t c = extra == 0 ? b : b & (0x3f >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto n = static_cast<unsigned char>(s[i + k]);
      if ((n >> 6) != 2) ok = false;
      c = (c << 6) | (n & 0x3f);
    }
    out.push_back(ok ? c : U'?');
    // After a bad sequence just the lead byte is skipped, so a valid character that follows it is
    // still read.
    i += ok ? extra + 1 : 1;
  }
  return out;
}

Shared<std::map<std::string, FontRef, std::less<>>> gFonts;

}  // namespace

struct Font::Impl {
  struct Glyph {
    bool tried = false;  // baked, or found to have no shape
    bool drawn = false;
    float advance = 0;                     // in lines (size 1)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad around the pen, y up, in lines
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };

  // stb keeps a pointer into this buffer inside `info`, so it must stay unchanged and live as long
  // as `info` does.
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  float scale = 0;  // font units to lines
  float ascent = 0, descent = 0, lineGap = 0;
  // Glyphs are baked when first laid out, so only the characters shown cost anything.
  mutable std::array<Glyph, 256> glyphs{};
  // Written by const methods without a lock, so one font must not be laid out on two threads at
  // once.
  mutable std::vector<uint8_t> atlas;
  // The next free spot and the tallest glyph of the current row; starting at 1 leaves a blank
  // texel at the atlas border.
  mutable int penX = 1, penY = 1, rowHeight = 0;
  mutable uint32_t version = 0;

  // A glyph's distance field as stb bakes it; the baking reads the font only, so
  // glyphs can be baked side by side.
  struct Sdf {
    struct Free {
      void operator()(unsigned char* p) const { stbtt_FreeSDF(p, nullptr); }
    };
    std::unique_ptr<unsigned char, Free> pixels;  // null: no shape
    int w = 0, h = 0, xoff = 0, yoff = 0, advance = 0;
  };
  Sdf Rasterize(char32_t c) const;
  void Place(char32_t c, const Sdf& sdf) const;  // into the atlas
  // The glyphs of `text` not baked yet, baked on worker threads (stb takes most of
  // a millisecond a glyph; a new screen's labels bring a dozen at once) and placed
  // in the order the text shows them, as one at a time would.
  void BakeMissing(std::string_view text) const;
  // The reference points into a fixed array, so later baking does not invalidate it.
  const Glyph& Get(char32_t c) const {
    if (!Baked(c)) c = U'?';
    if (!glyphs[c].tried) Place(c, Rasterize(c));
    return glyphs[c];
  }
  float Kern(char32_t a, char32_t b) const {
    if (!Baked(a) || !Baked(b)) return 0;
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b))) *
           scale;
  }
  // Measured at size 1, with kerning between neighbours but none after the last character; bakes
  // glyphs it has not met.
  float LineWidth(const std::vector<char32_t>& line) const {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      w += Get(line[i]).advance;
      if (i + 1 < line.size()) w += Kern(line[i], line[i + 1]);
    }
    return w;
  }
  std::vector<std::vector<char32_t>> Lines(std::string_view text, float maxWidth) const;
};

Font::Impl::Sdf Font::Impl::Rasterize(char32_t c) const {
  Sdf out;
  stbtt_GetCodepointHMetrics(&info, static_cast<int>(c), &out.advance, nullptr);
  out.pixels.reset(stbtt_GetCodepointSDF(&info, scale * kBakePixels, static_cast<int>(c), kPadding,
                                         kOnEdge, kDistanceScale, &out.w, &out.h, &out.xoff,
                                         &out.yoff));
  return out;
}

// Packs glyphs left to right in rows, one texel apart so that sampling does not pick up a
// neighbour. Must run on one thread at a time, since it moves the shared pen.
void Font::Impl::Place(char32_t c, const Sdf& sdf) const {
  Glyph& g = glyphs[c];
  // Set before the early returns, so a glyph with no shape is not baked again and still has its
  // advance.
  g.tried = true;
  g.advance = static_cast<float>(sdf.advance) * scale;
  if (!sdf.pixels) return;  // no shape (a space)
  const int w = sdf.w, h = sdf.h;
  if (atlas.empty()) atlas.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  if (penX + w + 1 > kAtlasSize) {
    penX = 1;
    penY += rowHeight + 1;
    rowHeight = 0;
  }
  if (penY + h + 1 > kAtlasSize) return;  // cannot happen with the baked ranges at this size
  for (int y = 0; y < h; ++y)
    std::copy_n(sdf.pixels.get() + static_cast<size_t>(y) * w, w,
                atlas.begin() + static_cast<long>((penY + y) * kAtlasSize + penX));
  g.x0 = static_cast<float>(sdf.xoff) / kBakePixels;
  g.x1 = static_cast<float>(sdf.xoff + w) / kBakePixels;
  // stb measures yoff downwards from the baseline, hence the sign change: yoff -30 and h 36 give a
  // top of 0.75 and a bottom of -0.15.
  g.y1 = static_cast<float>(-sdf.yoff) / kBakePixels;
  g.y0 = static_cast<float>(-sdf.yoff - h) / kBakePixels;
  g.u0 = static_cast<float>(penX) / kAtlasSize;
  g.u1 = static_cast<float>(penX + w) / kAtlasSize;
  // v0 belongs to the glyph's top row, so Layout pairs v1 with the lower edge y0.
  g.v0 = static_cast<float>(penY) / kAtlasSize;
  g.v1 = static_cast<float>(penY + h) / kAtlasSize;
  g.drawn = true;
  penX += w + 1;
  rowHeight = std::max(rowHeight, h);
  ++version;
}

void Font::Impl::BakeMissing(std::string_view text) const {
  std::vector<char32_t> missing;
  std::bitset<256> seen;
  for (char32_t c : DecodeUtf8(text)) {
    if (c == U'\n') continue;
    if (!Baked(c)) c = U'?';
    if (glyphs[c].tried || seen[c]) continue;
    seen[c] = true;
    missing.push_back(c);
  }
  if (missing.size() < 2) return;  // one glyph is baked where it is first needed
  std::vector<Sdf> sdfs(missing.size());
  // hardware_concurrency may return 0 when unknown; the clamp keeps at least one worker and no
  // more than there are glyphs.
  size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, missing.size());
  std::atomic<size_t> next = 0;
  auto work = [&] {
    // The atomic counter gives an index to one thread only, and each thread writes its own slots,
    // so `sdfs` needs no lock.
    for (size_t i; (i = next++) < missing.size();) sdfs[i] = Rasterize(missing[i]);
  };
  std::vector<std::thread> threads;
  try {
    // Starts at 1 because the calling thread is a worker too.
    for (size_t t = 1; t < workers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: this one bakes what the others do not.
  }
  work();
  // The workers use this function's locals and must end before it returns; placing then starts
  // with all the fields complete.
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < missing.size(); ++i) Place(missing[i], sdfs[i]);
}

// Greedy wrapping at spaces, with `maxWidth` in lines and 0 for no wrapping. Runs of spaces shrink
// to one, and a word wider than the limit gets its own line unbroken. Empty text still gives one
// empty line.
std::vector<std::vector<char32_t>> Font::Impl::Lines(std::string_view text, float maxWidth) const {
  std::vector<std::vector<char32_t>> lines(1);
  std::vector<char32_t> word;
  auto flushWord = [&] {
    if (word.empty()) return;
    auto& line = lines.back();
    if (maxWidth > 0 && !line.empty()) {
      std::vector<char32_t> joined = line;
      joined.push_back(U' ');
      joined.insert(joined.end(), word.begin(), word.end());
      // The joined line is measured whole, so the space and the kerning around it count towards
      // the limit.
      if (LineWidth(joined) > maxWidth) {
        lines.push_back(word);
      } else {
        line = std::move(joined);
      }
    } else {
      if (!line.empty()) line.push_back(U' ');
      line.insert(line.end(), word.begin(), word.end());
    }
    word.clear();
  };
  for (char32_t c : DecodeUtf8(text)) {
    if (c == U'\n') {
      // The pending word belongs to the line being ended, so it is flushed before the new one
      // opens.
      flushWord();
      lines.emplace_back();
    } else if (c == U' ') {
      flushWord();
    } else {
      word.push_back(c);
    }
  }
  flushWord();
  return lines;
}

Font::Font(std::unique_ptr<Impl> impl, std::string name)
    : impl_(std::move(impl)), name_(std::move(name)) {}
Font::~Font() = default;

std::shared_ptr<const Font> Font::Load(const std::filesystem::path& file, std::string name) {
  auto impl = std::make_unique<Impl>();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read font " + file.string());
  // In one read: a character iterator takes some 3 ms a font, before the first frame.
  std::error_code ec;
  // If the size cannot be had, `bytes` stays empty and the load ends in the error below.
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (!ec) {
    impl->bytes.resize(size);
    if (!in.read(reinterpret_cast<char*>(impl->bytes.data()), static_cast<std::streamsize>(size)))
      impl->bytes.clear();  // shown as not a font
  }
  // The empty check comes first because stb reads the header through the pointer without knowing a
  // length.
  if (impl->bytes.empty() || stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0) < 0 ||
      !stbtt_InitFont(&impl->info, impl->bytes.data(), 0))
    throw std::runtime_error("font " + file.string() + " is not a TrueType font");
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &gap);
  // Descent is negative below the baseline, so the difference is the full height: 1900 and -500
  // give 1/2400, an ascent of 0.79 and a descent of -0.21.
  impl->scale = 1.0f / static_cast<float>(ascent - descent);
  impl->ascent = static_cast<float>(ascent) * impl->scale;
  impl->descent = static_cast<float>(descent) * impl->scale;
  impl->lineGap = static_cast<float>(gap) * impl->scale;
  return std::shared_ptr<const Font>(new Font(std::move(impl), std::move(name)));
}

// Quads are in the box's own units from its lower left corner, y up. Text taller than the box is
// not cut.
std::vector<GlyphQuad> Font::Layout(std::string_view text, float size, float boxWidth,
                                    float boxHeight, TextAlign align) const {
  const Impl& f = *impl_;
  f.BakeMissing(text);
  // Wrapping works at size 1, so a 200 wide box at size 20 becomes a limit of 10.
  auto lines = f.Lines(text, boxWidth > 0 ? boxWidth / size : 0);
  float lineHeight = (1 + f.lineGap) * size;
  // The gap lies between lines, not after the last: three lines at size 20 with a gap of 0.1 take
  // 66 - 2 = 64.
  float blockHeight = lineHeight * static_cast<float>(lines.size()) - f.lineGap * size;
  int column = static_cast<int>(align) % 3;  // left, centre, right
  int row = static_cast<int>(align) / 3;     // upper, middle, lower
  // Height of the first line's top. For a block of 64 in a box of 100, middle gives 82, leaving 18
  // above and below.
  float top = row == 0 ? boxHeight : row == 1 ? (boxHeight + blockHeight) / 2 : blockHeight;
  std::vector<GlyphQuad> quads;
  float baseline = top - f.ascent * size;
  for (const auto& line : lines) {
    float width = f.LineWidth(line) * size;
    float x = column == 0 ? 0 : column == 1 ? (boxWidth - width) / 2 : boxWidth - width;
    for (size_t i = 0; i < line.size(); ++i) {
      const Impl::Glyph& g = f.Get(line[i]);
      if (g.drawn)
        quads.push_back({x + g.x0 * size, baseline + g.y0 * size, x + g.x1 * size,
                         baseline + g.y1 * size, g.u0, g.v1, g.u1, g.v0});
      // A glyph without a quad, such as a space, still moves the pen.
      x += g.advance * size;
      if (i + 1 < line.size()) x += f.Kern(line[i], line[i + 1]) * size;
    }
    baseline -= lineHeight;
  }
  return quads;
}

const std::vector<uint8_t>& Font::atlas() const {
  // Before any glyph is placed a reader still gets a full-size blank image.
  if (impl_->atlas.empty()) impl_->atlas.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  return impl_->atlas;
}

uint32_t Font::atlasVersion() const { return impl_->version; }

// ---- Fields ----

namespace {

// The index is the TextAlign value in both Read and Show, and Layout takes column and row from it
// by threes, so the order must match the enum.
constexpr std::array<const char*, 9> kAlignNames = {"upper-left", "upper",  "upper-right",
                                                    "left",       "center", "right",
                                                    "lower-left", "lower",  "lower-right"};

FontRef CachedFont(std::string_view assetPath, const std::filesystem::path& file,
                   const std::function<void(const std::string&)>& fail) {
  auto& cache = gFonts.get();
  if (auto it = cache.find(assetPath); it != cache.end()) return it->second;
  FontRef f;
  try {
    f = Font::Load(file, std::string(assetPath));
  } catch (const std::runtime_error& e) {
    fail(e.what());
  }
  // Reached after a failure only if `fail` returns, and then null is cached. When it throws, as
  // LoadFont's does, nothing is stored and the next call reads the file again.
  cache.emplace(std::string(assetPath), f);
  return f;
}

}  // namespace

void FieldTraits<TextAlign>::Read(const Json& v, TextAlign& out, const LoadContext& ctx) {
  if (v.is_string())
    for (size_t i = 0; i < kAlignNames.size(); ++i)
      if (v.get<std::string>() == kAlignNames[i]) {
        out = static_cast<TextAlign>(i);
        return;
      }
  ctx.Fail(
      "expected one of \"upper-left\", \"upper\", \"upper-right\", \"left\", \"center\", "
      "\"right\", \"lower-left\", \"lower\", \"lower-right\"");
}

Json FieldTraits<TextAlign>::Show(TextAlign a) { return kAlignNames[static_cast<size_t>(a)]; }

void FieldTraits<FontRef>::Read(const Json& v, FontRef& out, const LoadContext& ctx) {
  std::string path = ReadAssetRef(v, ctx);
  out = path.empty()
            ? nullptr
            : CachedFont(path, ctx.AssetFile(path), [&](const std::string& e) { ctx.Fail(e); });
}

// The name is the asset path given to Load, so this shows the same path that Read takes.
Json FieldTraits<FontRef>::Show(const FontRef& f) { return f ? Json(f->name()) : Json(); }

FontRef LoadFont(std::string_view assetPath) {
  Engine& e = Engine::Current();
  return CachedFont(assetPath, e.AssetPath(assetPath), [&](const std::string& m) {
    throw DataError(std::string(assetPath), "", "", m);
  });
}

}  // namespace fw
