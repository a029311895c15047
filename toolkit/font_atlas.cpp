#include "toolkit/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "toolkit/fallback_fonts.h"
#include "toolkit/glyphs.h"

namespace toolkit {
namespace {

// Text fields and glyphs hold any character, those outside the Basic
// Multilingual Plane too: the library and this code agree on the width.
static_assert(sizeof(ImWchar) == 4, "Dear ImGui must be built with IMGUI_USE_WCHAR32");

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

// What a set of code points needs: glyphs of the main font, glyphs merged
// from outline fallback fonts (by file), and colour glyphs.
struct Sources {
  std::vector<uint32_t> covered;
  std::map<std::string, std::vector<uint32_t>> merges;
  std::vector<ColorGlyph> colors;
};

// Glyph ranges handed to an atlas, kept alive until it is built.
struct RangeStore {
  std::vector<ImWchar> main;
  std::vector<std::vector<ImWchar>> merges;
};

constexpr int atlasWidth = 1024;
constexpr int reservedRows = 1024;
// New glyphs are rasterised in batches of at least this many, on up to
// maxBatches threads.
constexpr size_t glyphsPerBatch = 400;
constexpr size_t maxBatches = 4;

// Takes ImGui's current context aside for a while.
struct ContextAside {
  ImGuiContext* context = ImGui::GetCurrentContext();
  ContextAside() { ImGui::SetCurrentContext(nullptr); }
  ~ContextAside() { ImGui::SetCurrentContext(context); }
  ContextAside(const ContextAside&) = delete;
  ContextAside& operator=(const ContextAside&) = delete;
};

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
  RangeStore ranges;

  ImFont* regular = nullptr;
  ImFont* bold = nullptr;

  // Free room for added glyphs: shelves below what the last build packed.
  int shelfX = 0, shelfY = 0, shelfHeight = 0;
  // Rows of the texture's pixels that hold glyphs or zeros; the rows below
  // are cleared only as glyphs reach them, so that a taller texture costs
  // memory only where it is used.
  int readyRows = 0;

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

  // The bytes of the theme's regular font, or of the system's sans font.
  std::pair<const unsigned char*, size_t> mainFontBytes(const Theme& theme) {
    StaticResource res = theme.Font({});
    if (!res.content.empty()) return {res.content.data(), res.content.size()};
    if (sansFont.empty()) {
      if (auto file = findSansFont()) {
        std::ifstream in(*file, std::ios::binary);
        sansFont.assign(std::istreambuf_iterator<char>(in), {});
      }
    }
    return {sansFont.data(), sansFont.size()};
  }

  Sources sortCodePoints(const std::vector<uint32_t>& cps, FT_Face face) {
    Sources src;
    std::vector<uint32_t> missing;
    for (uint32_t cp : cps) {
      if (face && FT_Get_Char_Index(face, cp) != 0) {
        src.covered.push_back(cp);
      } else {
        missing.push_back(cp);
      }
    }
    // Characters the font lacks: colour emoji become coloured glyphs,
    // anything else is merged from an outline font that has it.
    for (uint32_t cp : missing) {
      for (const std::string& file : fallbacksFor(cp)) {
        FT_Face fb = fileFace(file);
        if (!fb) continue;
        if (auto g = renderColor(fb, cp)) {
          src.colors.push_back(std::move(*g));
          break;
        }
        if (FT_IS_SCALABLE(fb)) {
          src.merges[file].push_back(cp);
          break;
        }
      }
    }
    return src;
  }

  // Adds a font whose bytes live as long as the process. ImGui copies font
  // bytes it does not own (10 MB for the held font, for each build, all of
  // them read); told it owns them, it reads them in place, and told
  // otherwise afterwards, it never frees them.
  ImFont* addHeldFont(ImFontAtlas& atlas, const unsigned char* data, size_t size,
                      const ImWchar* ranges) {
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = true;
    ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(data), int(size), pixelSize,
                                              &cfg, ranges);
    atlas.ConfigData.back().FontDataOwnedByAtlas = false;
    return font;
  }

  // Adds the regular font (with its merges) and the bold one for src's
  // outline glyphs; returns them.
  std::pair<ImFont*, ImFont*> addFonts(ImFontAtlas& atlas, const Theme& theme, const Sources& src,
                                       RangeStore& keep) {
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    atlas.TexDesiredWidth = atlasWidth;
    auto [data, size] = mainFontBytes(theme);
    keep.main = toRanges(src.covered);
    keep.merges.clear();
    ImFont* font = size ? addHeldFont(atlas, data, size, keep.main.data()) : atlas.AddFontDefault();
    for (const auto& [file, cps] : src.merges) {
      keep.merges.push_back(toRanges(cps));
      ImFontConfig merge;
      merge.MergeMode = true;
      atlas.AddFontFromFileTTF(file.c_str(), pixelSize, &merge, keep.merges.back().data());
    }
    ImFont* boldFont = font;
    StaticResource boldRes = theme.Font({.bold = true});
    if (boldRes.content.data() != theme.Font({}).content.data() && !boldRes.content.empty()) {
      boldFont = addHeldFont(atlas, boldRes.content.data(), boldRes.content.size(), keep.main.data());
    }
    return {font, boldFont};
  }

  void rebuild(ImFontAtlas& atlas, const Theme& theme) {
    atlas.Clear();
    auto [data, size] = mainFontBytes(theme);
    FT_Face face = size ? memoryFace(data, size) : nullptr;
    Sources src = sortCodePoints(noteCodePoints(), face);
    std::tie(regular, bold) = addFonts(atlas, theme, src, ranges);
    for (ColorGlyph& g : src.colors) {
      float advance = float(g.width) + std::round(pixelSize * 0.08f);
      ImVec2 offset(0, std::round((pixelSize - float(g.height)) * 0.5f));
      g.rectId = atlas.AddCustomRectFontGlyph(regular, ImWchar(g.codePoint), g.width, g.height,
                                              advance, offset);
    }

    atlas.Build();
    unsigned char* pixels = nullptr;
    int texWidth = 0, texHeight = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &texWidth, &texHeight);
    // Glyphs added later go into the RGBA pixels only.
    IM_FREE(atlas.TexPixelsAlpha8);
    atlas.TexPixelsAlpha8 = nullptr;
    int used = 0;
    for (const ColorGlyph& g : src.colors) {
      const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(g.rectId);
      if (!r || !pixels) continue;
      for (int y = 0; y < g.height; ++y) {
        std::copy_n(&g.rgba[size_t(y) * g.width * 4], g.width * 4,
                    pixels + (size_t(r->Y + y) * texWidth + r->X) * 4);
      }
      if (auto* glyph = const_cast<ImFontGlyph*>(regular->FindGlyphNoFallback(ImWchar(g.codePoint))))
        glyph->Colored = 1;
    }
    for (const ImFontAtlasCustomRect& r : atlas.CustomRects) used = std::max(used, r.Y + r.Height);
    for (ImFont* font : atlas.Fonts)
      for (const ImFontGlyph& g : font->Glyphs)
        used = std::max(used, int(std::ceil(g.V1 * float(texHeight))));
    shelfX = 0;
    shelfY = used + atlas.TexGlyphPadding;
    shelfHeight = 0;
    readyRows = texHeight;
  }

  // The height to grow to for `rows`: doubled, and at once to room for some
  // 3,500 glyphs (a first paste), whose pixels cost memory only once
  // glyphs reach them. The first texture stays small for a quick start.
  static int tallerFor(const ImFontAtlas& atlas, int rows) {
    int taller = std::max(atlas.TexHeight * 2, reservedRows);
    while (taller < rows) taller *= 2;
    return taller;
  }

  // Makes the texture taller; the glyphs' texture coordinates follow.
  void growTexture(ImFontAtlas& atlas, int taller) {
    int width = atlas.TexWidth, height = atlas.TexHeight;
    auto* pixels = static_cast<unsigned int*>(IM_ALLOC(size_t(width) * taller * 4));
    std::memcpy(pixels, atlas.TexPixelsRGBA32, size_t(width) * readyRows * 4);
    IM_FREE(atlas.TexPixelsRGBA32);
    atlas.TexPixelsRGBA32 = pixels;
    atlas.TexHeight = taller;
    atlas.TexUvScale = ImVec2(1.0f / float(width), 1.0f / float(taller));
    float k = float(height) / float(taller);
    atlas.TexUvWhitePixel.y *= k;
    for (ImVec4& line : atlas.TexUvLines) line.y *= k, line.w *= k;
    for (ImFont* font : atlas.Fonts) {
      for (ImFontGlyph& g : font->Glyphs) g.V0 *= k, g.V1 *= k;
    }
  }

  // Finds room for a w x h glyph; sets replaced when the texture had to grow.
  std::pair<int, int> place(ImFontAtlas& atlas, int w, int h, bool& replaced) {
    int pad = atlas.TexGlyphPadding;
    if (shelfX + w > atlas.TexWidth) {
      shelfY += shelfHeight + pad;
      shelfX = 0;
      shelfHeight = 0;
    }
    if (shelfY + h > atlas.TexHeight) {
      growTexture(atlas, tallerFor(atlas, shelfY + h));
      replaced = true;
    }
    // The glyph and the padding below it must be clear.
    int bottom = std::min(atlas.TexHeight, shelfY + h + pad);
    if (bottom > readyRows) {
      std::memset(atlas.TexPixelsRGBA32 + size_t(readyRows) * atlas.TexWidth, 0,
                  size_t(bottom - readyRows) * atlas.TexWidth * 4);
      readyRows = bottom;
    }
    std::pair<int, int> at{shelfX, shelfY};
    shelfX += w + pad;
    shelfHeight = std::max(shelfHeight, h);
    return at;
  }

  // Adds a glyph whose pixels are already placed at (x, y) in the texture.
  static ImFontGlyph& addGlyph(ImFont& font, const ImFontAtlas& atlas, const ImFontGlyph& g, int x,
                               int y, int w, int h) {
    float u = atlas.TexUvScale.x, v = atlas.TexUvScale.y;
    font.AddGlyph(nullptr, ImWchar(g.Codepoint), g.X0, g.Y0, g.X1, g.Y1, float(x) * u,
                  float(y) * v, float(x + w) * u, float(y + h) * v, g.AdvanceX);
    return font.Glyphs.back();
  }

  // Makes room below the shelves for glyphs of these sizes (placed in this
  // order) with one growth at most.
  void reserve(ImFontAtlas& atlas, const std::vector<std::pair<int, int>>& sizes, bool& replaced) {
    int pad = atlas.TexGlyphPadding, x = shelfX, y = shelfY, shelf = shelfHeight, bottom = 0;
    for (auto [w, h] : sizes) {
      if (x + w > atlas.TexWidth) y += shelf + pad, x = 0, shelf = 0;
      bottom = std::max(bottom, y + h);
      x += w + pad;
      shelf = std::max(shelf, h);
    }
    if (bottom <= atlas.TexHeight) return;
    growTexture(atlas, tallerFor(atlas, bottom));
    replaced = true;
  }

  // New code points are rasterised in atlases of their own (the same fonts
  // at the same size), a share each, built side by side; the glyphs are then
  // copied into free room of this one. False when that cannot be done.
  bool add(ImFontAtlas& atlas, const Theme& theme, const std::vector<uint32_t>& fresh,
           Update& out) {
    auto [data, size] = mainFontBytes(theme);
    FT_Face face = size ? memoryFace(data, size) : nullptr;
    if (!face || !regular || !atlas.TexPixelsRGBA32) return false;
    std::vector<uint32_t> cps;
    for (uint32_t cp : fresh)
      if (!regular->FindGlyphNoFallback(ImWchar(cp))) cps.push_back(cp);
    if (cps.empty()) return true;
    Sources src = sortCodePoints(cps, face);

    struct Batch {
      ImFontAtlas atlas;
      RangeStore keep;
      ImFont* regular = nullptr;
      ImFont* bold = nullptr;
      unsigned char* alpha = nullptr;
      int width = 0, height = 0;
      bool built = false;
    };
    size_t share = std::max<size_t>(glyphsPerBatch, (src.covered.size() + maxBatches - 1) / maxBatches);
    std::vector<std::unique_ptr<Batch>> batches;
    for (size_t from = 0; from < src.covered.size() || (from == 0 && !src.merges.empty());
         from += share) {
      Sources part;
      part.covered.assign(src.covered.begin() + std::ptrdiff_t(from),
                          src.covered.begin() + std::ptrdiff_t(std::min(from + share, src.covered.size())));
      // ImGui's builder skips a font with no glyphs, and then fails on what
      // was merged into it: the main font always brings the space along.
      if (FT_Get_Char_Index(face, ' ') != 0) part.covered.push_back(' ');
      if (from == 0) part.merges = std::move(src.merges);
      auto& b = batches.emplace_back(std::make_unique<Batch>());
      b->atlas.Flags = ImFontAtlasFlags_NoMouseCursors | ImFontAtlasFlags_NoBakedLines;
      std::tie(b->regular, b->bold) = addFonts(b->atlas, theme, part, b->keep);
    }
    {
      // ImGui counts its allocations in the current context; the builds run
      // without one, so that the counting does not race.
      ContextAside aside;
      std::vector<std::jthread> workers;
      for (size_t i = 1; i < batches.size(); ++i)
        workers.emplace_back([b = batches[i].get()] { b->built = b->atlas.Build(); });
      if (!batches.empty()) batches[0]->built = batches[0]->atlas.Build();
    }
    for (auto& b : batches) {
      if (!b->built) return false;
      b->atlas.GetTexDataAsAlpha8(&b->alpha, &b->width, &b->height);
    }

    // What goes where, in order: the outline glyphs, then the colour ones.
    struct Copy {
      ImFont* to;
      const ImFontGlyph* glyph;
      const Batch* from;
      int sx, sy, w, h;
    };
    std::vector<Copy> copies;
    std::vector<std::pair<int, int>> sizes;
    auto plan = [&](ImFont* to, const Batch& b, ImFont* from) {
      for (const ImFontGlyph& g : from->Glyphs) {
        if (g.Codepoint == '\t' || to->FindGlyphNoFallback(ImWchar(g.Codepoint))) continue;
        int sx = int(std::lround(g.U0 * float(b.width))), sy = int(std::lround(g.V0 * float(b.height)));
        int w = int(std::lround(g.U1 * float(b.width))) - sx;
        int h = int(std::lround(g.V1 * float(b.height))) - sy;
        if (!g.Visible || w <= 0 || h <= 0) w = h = 0;
        copies.push_back({to, &g, &b, sx, sy, w, h});
        if (w > 0) sizes.emplace_back(w, h);
      }
    };
    for (auto& b : batches) {
      plan(regular, *b, b->regular);
      if (bold != regular) plan(bold, *b, b->bold);
    }
    for (const ColorGlyph& c : src.colors) sizes.emplace_back(c.width, c.height);
    reserve(atlas, sizes, out.replaced);

    // ImGui appends a tab glyph after the others when it builds the lookup
    // table; it comes back after the new glyphs.
    for (ImFont* font : {regular, bold})
      if (!font->Glyphs.empty() && font->Glyphs.back().Codepoint == '\t') font->Glyphs.pop_back();
    int x0 = atlas.TexWidth, y0 = atlas.TexHeight, x1 = 0, y1 = 0;
    auto placed = [&](int w, int h) {
      auto [x, y] = place(atlas, w, h, out.replaced);
      x0 = std::min(x0, x), y0 = std::min(y0, y);
      x1 = std::max(x1, x + w), y1 = std::max(y1, y + h);
      return std::pair{x, y};
    };
    for (const Copy& c : copies) {
      if (c.w == 0) {
        addGlyph(*c.to, atlas, *c.glyph, 0, 0, 0, 0);
        continue;
      }
      auto [x, y] = placed(c.w, c.h);
      for (int r = 0; r < c.h; ++r) {
        const unsigned char* a = c.from->alpha + size_t(c.sy + r) * c.from->width + c.sx;
        unsigned int* d = atlas.TexPixelsRGBA32 + size_t(y + r) * atlas.TexWidth + x;
        for (int k = 0; k < c.w; ++k) d[k] = IM_COL32(255, 255, 255, a[k]);
      }
      addGlyph(*c.to, atlas, *c.glyph, x, y, c.w, c.h);
    }
    for (const ColorGlyph& c : src.colors) {
      if (regular->FindGlyphNoFallback(ImWchar(c.codePoint))) continue;
      auto [x, y] = placed(c.width, c.height);
      for (int r = 0; r < c.height; ++r) {
        std::memcpy(atlas.TexPixelsRGBA32 + size_t(y + r) * atlas.TexWidth + x,
                    &c.rgba[size_t(r) * c.width * 4], size_t(c.width) * 4);
      }
      ImFontGlyph g{};
      g.Codepoint = c.codePoint;
      g.Y0 = std::round((pixelSize - float(c.height)) * 0.5f);
      g.X1 = float(c.width);
      g.Y1 = g.Y0 + float(c.height);
      g.AdvanceX = float(c.width) + std::round(pixelSize * 0.08f);
      addGlyph(*regular, atlas, g, x, y, c.width, c.height).Colored = 1;
    }
    regular->BuildLookupTable();
    if (bold != regular) bold->BuildLookupTable();
    if (out.replaced) {
      out.dirty = {0, 0, atlas.TexWidth, readyRows};
    } else if (x1 > x0) {
      out.dirty = {x0, y0, x1 - x0, y1 - y0};
    }
    return true;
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

FontAtlas::Update FontAtlas::update(ImFontAtlas& atlas, const Theme& theme, float pixelSize) {
  std::vector<uint32_t> fresh = takeNewCodePoints();
  const void* key = theme.Font({}).content.data();
  Update out;
  if (s_->built && pixelSize == s_->pixelSize && key == s_->fontKey) {
    if (fresh.empty() || s_->add(atlas, theme, fresh, out)) return out;
  }
  s_->built = true;
  s_->pixelSize = pixelSize;
  s_->fontKey = key;
  s_->rebuild(atlas, theme);
  return {true, {0, 0, atlas.TexWidth, s_->readyRows}};
}

ImFont* FontAtlas::fontFor(TextStyle style) const { return style.bold ? s_->bold : s_->regular; }

}  // namespace toolkit
