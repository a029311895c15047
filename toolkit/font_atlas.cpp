#include "toolkit/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "toolkit/fallback_fonts.h"
#include "toolkit/glyphs.h"

namespace toolkit {
namespace {

// A colour glyph rendered from a bitmap emoji font, waiting to be copied into
// the atlas texture.
struct ColorGlyph {
  uint32_t codePoint = 0;
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // straight alpha
  int rectId = -1;
};

// ImGui wants a zero-terminated list of inclusive [first, last] pairs.
std::vector<ImWchar> toRanges(std::vector<uint32_t> cps) {
  std::sort(cps.begin(), cps.end());
  std::vector<ImWchar> ranges;
  for (size_t i = 0; i < cps.size();) {
    size_t j = i;
    while (j + 1 < cps.size() && cps[j + 1] == cps[j] + 1) ++j;
    ranges.push_back(ImWchar(cps[i]));
    ranges.push_back(ImWchar(cps[j]));
    i = j + 1;
  }
  ranges.push_back(0);
  return ranges;
}

// Scales a premultiplied BGRA bitmap by area averaging into straight RGBA.
std::vector<unsigned char> scaleBgra(const unsigned char* src, int sw, int sh, int pitch, int dw,
                                     int dh) {
  std::vector<unsigned char> out(size_t(dw) * dh * 4);
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
      int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
      double b = 0, g = 0, r = 0, a = 0;
      for (int yy = y0; yy < y1; ++yy) {
        for (int xx = x0; xx < x1; ++xx) {
          const unsigned char* p = src + yy * pitch + xx * 4;
          b += p[0], g += p[1], r += p[2], a += p[3];
        }
      }
      double n = double(x1 - x0) * (y1 - y0);
      unsigned char* o = &out[(size_t(y) * dw + x) * 4];
      double alpha = a / n;
      auto straight = [&](double c) {
        return alpha > 0 ? (unsigned char)std::clamp(std::lround(c / n * 255.0 / alpha), 0L, 255L)
                         : (unsigned char)0;
      };
      o[0] = straight(r), o[1] = straight(g), o[2] = straight(b);
      o[3] = (unsigned char)std::lround(alpha);
    }
  }
  return out;
}

}  // namespace

struct FontAtlas::State {
  FT_Library ft = nullptr;
  std::map<std::string, FT_Face> fileFaces;
  std::map<const void*, FT_Face> memoryFaces;
  std::map<uint32_t, std::vector<std::string>> fallbackCache;

  float pixelSize = 0;
  const void* fontKey = nullptr;
  bool built = false;

  // Kept alive while the atlas refers to them.
  std::vector<unsigned char> sansFont;
  std::vector<ImWchar> mainRanges;
  std::vector<std::vector<ImWchar>> mergeRanges;
  std::vector<ColorGlyph> colorGlyphs;

  ImFont* regular = nullptr;
  ImFont* bold = nullptr;

  FT_Face memoryFace(const unsigned char* data, size_t size) {
    auto it = memoryFaces.find(data);
    if (it != memoryFaces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(ft, data, FT_Long(size), 0, &face) != 0) face = nullptr;
    memoryFaces[data] = face;
    return face;
  }

  FT_Face fileFace(const std::string& file) {
    auto it = fileFaces.find(file);
    if (it != fileFaces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(ft, file.c_str(), 0, &face) != 0) face = nullptr;
    fileFaces[file] = face;
    return face;
  }

  const std::vector<std::string>& fallbacksFor(uint32_t cp) {
    auto it = fallbackCache.find(cp);
    if (it == fallbackCache.end()) it = fallbackCache.emplace(cp, findFallbackFonts(cp)).first;
    return it->second;
  }

  // Renders cp from a bitmap colour font at about the text's height.
  std::optional<ColorGlyph> renderColor(FT_Face face, uint32_t cp) {
    if (!face || !FT_HAS_COLOR(face) || face->num_fixed_sizes == 0) return std::nullopt;
    if (FT_Select_Size(face, 0) != 0) return std::nullopt;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0) return std::nullopt;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return std::nullopt;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return std::nullopt;
    int height = std::max(1, int(std::lround(pixelSize * 0.92f)));
    int width = std::max(1, int(std::lround(double(bm.width) * height / bm.rows)));
    ColorGlyph g;
    g.codePoint = cp;
    g.width = width;
    g.height = height;
    g.rgba = scaleBgra(bm.buffer, int(bm.width), int(bm.rows), bm.pitch, width, height);
    return g;
  }

  void rebuild(ImFontAtlas& atlas, const Theme& theme) {
    atlas.Clear();
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    mergeRanges.clear();
    colorGlyphs.clear();

    StaticResource regularRes = theme.Font({});
    StaticResource boldRes = theme.Font({.bold = true});
    const unsigned char* data = regularRes.content.data();
    size_t size = regularRes.content.size();
    if (size == 0) {
      if (sansFont.empty()) {
        if (auto file = findSansFont()) {
          std::ifstream in(*file, std::ios::binary);
          sansFont.assign(std::istreambuf_iterator<char>(in), {});
        }
      }
      data = sansFont.data();
      size = sansFont.size();
    }
    FT_Face face = size ? memoryFace(data, size) : nullptr;

    std::vector<uint32_t> covered, missing;
    for (uint32_t cp : noteCodePoints()) {
      if (cp > 0xffff) continue;  // ImWchar holds the Basic Multilingual Plane only
      if (face && FT_Get_Char_Index(face, cp) != 0) {
        covered.push_back(cp);
      } else {
        missing.push_back(cp);
      }
    }
    mainRanges = toRanges(covered);

    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    if (face) {
      regular = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(data), int(size), pixelSize,
                                           &cfg, mainRanges.data());
    } else {
      regular = atlas.AddFontDefault();
    }

    // Characters the font lacks: colour emoji become custom glyphs, anything
    // else is merged from an outline font that has it.
    std::map<std::string, std::vector<uint32_t>> merges;
    for (uint32_t cp : missing) {
      for (const std::string& file : fallbacksFor(cp)) {
        FT_Face fb = fileFace(file);
        if (!fb) continue;
        if (auto g = renderColor(fb, cp)) {
          colorGlyphs.push_back(std::move(*g));
          break;
        }
        if (FT_IS_SCALABLE(fb)) {
          merges[file].push_back(cp);
          break;
        }
      }
    }
    for (auto& [file, cps] : merges) {
      mergeRanges.push_back(toRanges(cps));
      ImFontConfig merge;
      merge.MergeMode = true;
      atlas.AddFontFromFileTTF(file.c_str(), pixelSize, &merge, mergeRanges.back().data());
    }
    for (ColorGlyph& g : colorGlyphs) {
      float advance = float(g.width) + std::round(pixelSize * 0.08f);
      ImVec2 offset(0, std::round((pixelSize - float(g.height)) * 0.5f));
      g.rectId = atlas.AddCustomRectFontGlyph(regular, ImWchar(g.codePoint), g.width, g.height,
                                              advance, offset);
    }

    bold = regular;
    if (boldRes.content.data() != regularRes.content.data() && !boldRes.content.empty()) {
      ImFontConfig boldCfg;
      boldCfg.FontDataOwnedByAtlas = false;
      bold = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(boldRes.content.data()),
                                        int(boldRes.content.size()), pixelSize, &boldCfg,
                                        mainRanges.data());
    }

    atlas.Build();
    unsigned char* pixels = nullptr;
    int texWidth = 0, texHeight = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &texWidth, &texHeight);
    for (const ColorGlyph& g : colorGlyphs) {
      const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(g.rectId);
      if (!r || !pixels) continue;
      for (int y = 0; y < g.height; ++y) {
        std::copy_n(&g.rgba[size_t(y) * g.width * 4], g.width * 4,
                    pixels + (size_t(r->Y + y) * texWidth + r->X) * 4);
      }
      if (auto* glyph = const_cast<ImFontGlyph*>(regular->FindGlyphNoFallback(ImWchar(g.codePoint))))
        glyph->Colored = 1;
    }
  }
};

FontAtlas::FontAtlas() : s_(std::make_unique<State>()) { FT_Init_FreeType(&s_->ft); }

FontAtlas::~FontAtlas() {
  for (auto& [_, face] : s_->fileFaces)
    if (face) FT_Done_Face(face);
  for (auto& [_, face] : s_->memoryFaces)
    if (face) FT_Done_Face(face);
  FT_Done_FreeType(s_->ft);
}

bool FontAtlas::update(ImFontAtlas& atlas, const Theme& theme, float pixelSize) {
  bool fresh = !takeNewCodePoints().empty();
  const void* key = theme.Font({}).content.data();
  if (s_->built && !fresh && pixelSize == s_->pixelSize && key == s_->fontKey) return false;
  s_->built = true;
  s_->pixelSize = pixelSize;
  s_->fontKey = key;
  s_->rebuild(atlas, theme);
  return true;
}

ImFont* FontAtlas::fontFor(TextStyle style) const { return style.bold ? s_->bold : s_->regular; }

}  // namespace toolkit
