/*
 * Turns a theme into ImGui colours and style, reaches fonts through one shared frame state, and
 * lets the window skip or shrink redraws. drawDataDigest says whether a frame differs at all;
 * FrameDamage compares a frame with a kept copy of the last drawn one to bound what changed, and
 * clipDrawData then limits drawing to that bound. compare finds nothing until keep has been called
 * once.
 */
#include "toolkit/imgui_draw.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "toolkit/font_atlas.h"

namespace toolkit {

namespace {
ImU32 toU32(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }
ImVec4 toVec4(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }
}  // namespace

Palette makePalette(const Theme& t, Variant v) {
  // The braces below fill Palette's fields in declaration order, so the two lists must stay in
  // step.
  auto c = [&](std::string_view name) { return toU32(t.Color(name, v)); };
  namespace n = colorName;
  return {c(n::background), c(n::foreground), c(n::button), c(n::hover), c(n::pressed),
          c(n::disabledButton), c(n::disabled), c(n::primary), c(n::foregroundOnPrimary),
          c(n::inputBackground),
          c(n::inputBorder), c(n::hyperlink), c(n::overlay), c(n::shadow), c(n::separator),
          c(n::selection), c(n::error), c(n::scrollBar)};
}

void applyStyle(ImGuiStyle& style, const Palette& p, const Theme& theme, float scale) {
  // Starting from ImGui's defaults means sizes are scaled once from the theme, never on top of the
  // last call's values.
  style = ImGuiStyle();
  float pad = theme.Size(sizeName::padding) * scale;
  float inner = theme.Size(sizeName::innerPadding) * scale;
  float radius = theme.Size(sizeName::inputRadius) * scale;
  style.WindowPadding = ImVec2(inner * 2, inner * 1.5f);
  style.FramePadding = ImVec2(inner, inner * 0.5f);
  style.ItemSpacing = ImVec2(pad * 2, pad * 2);
  style.ItemInnerSpacing = ImVec2(pad, pad);
  style.WindowRounding = radius * 1.5f;
  style.PopupRounding = radius * 1.5f;
  style.FrameRounding = radius;
  style.GrabRounding = radius;
  style.ScrollbarSize = theme.Size(sizeName::scrollBar) * scale;
  style.ScrollbarRounding = radius;
  style.WindowBorderSize = 0;
  style.PopupBorderSize = theme.Size(sizeName::inputBorder) * scale;
  style.FrameBorderSize = theme.Size(sizeName::inputBorder) * scale;
  style.WindowTitleAlign = ImVec2(0.5f, 0.5f);
  style.DisabledAlpha = 1.0f;  // disabled looks come from the theme's colours

  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = toVec4(p.foreground);
  c[ImGuiCol_TextDisabled] = toVec4(p.disabled);
  c[ImGuiCol_WindowBg] = toVec4(p.background);
  c[ImGuiCol_ChildBg] = toVec4(p.inputBackground);
  c[ImGuiCol_PopupBg] = toVec4(p.overlay);
  c[ImGuiCol_Border] = toVec4(p.inputBorder);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = toVec4(p.inputBackground);
  c[ImGuiCol_FrameBgHovered] = toVec4(p.inputBackground);
  c[ImGuiCol_FrameBgActive] = toVec4(p.inputBackground);
  c[ImGuiCol_TitleBg] = toVec4(p.overlay);
  c[ImGuiCol_TitleBgActive] = toVec4(p.overlay);
  c[ImGuiCol_TitleBgCollapsed] = toVec4(p.overlay);
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = toVec4(p.scrollBar);
  c[ImGuiCol_ScrollbarGrabHovered] = toVec4(p.scrollBar);
  c[ImGuiCol_ScrollbarGrabActive] = toVec4(p.scrollBar);
  c[ImGuiCol_Button] = toVec4(p.button);
  c[ImGuiCol_ButtonHovered] = toVec4(p.hover);
  c[ImGuiCol_ButtonActive] = toVec4(p.pressed);
  c[ImGuiCol_Header] = toVec4(p.selection);
  c[ImGuiCol_HeaderHovered] = toVec4(p.hover);
  c[ImGuiCol_HeaderActive] = toVec4(p.pressed);
  c[ImGuiCol_Separator] = toVec4(p.separator);
  c[ImGuiCol_TextSelectedBg] = toVec4(p.selection);
  c[ImGuiCol_ModalWindowDimBg] = toVec4(p.shadow);
  c[ImGuiCol_NavHighlight] = toVec4(p.primary);
  c[ImGuiCol_PlotHistogram] = toVec4(p.primary);
}

FrameState& frameState() {
  static FrameState state;
  return state;
}

ImFont* fontFor(TextStyle style) {
  const FontAtlas* fonts = frameState().fonts;
  // With no atlas set, or before its first update, widgets fall back to ImGui's current font.
  ImFont* f = fonts ? fonts->fontFor(style) : nullptr;
  return f ? f : ImGui::GetFont();
}

Vec ImGuiTextMeasurer::measure(std::string_view text, TextStyle style) const {
  ImFont* f = fontFor(style);
  // FLT_MAX and a wrap width of 0 measure with no limit and no wrapping, so only line ends break
  // lines; an empty text still measures one line tall.
  ImVec2 s = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  // A text with line ends (a dialog's message) is as tall as its lines.
  return {s.x, std::max(s.y, f->FontSize)};
}

void drawText(ImVec2 pos, ImU32 color, std::string_view text, TextStyle style) {
  ImFont* f = fontFor(style);
  ImGui::GetWindowDrawList()->AddText(f, f->FontSize, pos, color, text.data(),
                                      text.data() + text.size());
}

uint64_t drawDataDigest(const ImDrawData& data) {
  uint64_t digest = 0;
  auto mix = [&](const void* bytes, size_t size) {
    size_t h = std::hash<std::string_view>{}({static_cast<const char*>(bytes), size});
    // Each chunk's hash is folded in with a multiply and an add, so order matters: the same chunks
    // in another order give another digest.
    digest = (digest ^ h) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
  };
  // Display position, size and scale are mixed so that a moved or resized window changes the
  // digest even when the lists do not.
  mix(&data.DisplayPos, sizeof data.DisplayPos);
  mix(&data.DisplaySize, sizeof data.DisplaySize);
  mix(&data.FramebufferScale, sizeof data.FramebufferScale);
  for (int i = 0; i < data.CmdListsCount; ++i) {
    const ImDrawList& list = *data.CmdLists[i];
    mix(list.VtxBuffer.Data, size_t(list.VtxBuffer.size_in_bytes()));
    mix(list.IdxBuffer.Data, size_t(list.IdxBuffer.size_in_bytes()));
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      // Commands are mixed field by field rather than as whole structs, so padding bytes and
      // callback fields never enter the digest.
      mix(&cmd.ClipRect, sizeof cmd.ClipRect);
      mix(&cmd.TextureId, sizeof cmd.TextureId);
      mix(&cmd.VtxOffset, sizeof cmd.VtxOffset);
      mix(&cmd.IdxOffset, sizeof cmd.IdxOffset);
      mix(&cmd.ElemCount, sizeof cmd.ElemCount);
    }
  }
  return digest;
}

namespace {

bool sameVertex(const ImDrawVert& a, const ImDrawVert& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameRect(const ImVec4& a, const ImVec4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

std::optional<ImVec4> FrameDamage::compare(const ImDrawData& data) const {
  // Nothing kept yet, or a different number of lists, means the whole frame must be redrawn.
  if (!valid_ || int(lists_.size()) != data.CmdListsCount) return std::nullopt;
  // The box starts inverted; if no vertex differs it stays so (x0 greater than x1), an empty
  // rectangle.
  ImVec4 box(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
  auto grow = [&](const ImDrawVert* v, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      box.x = std::min(box.x, v[i].pos.x), box.y = std::min(box.y, v[i].pos.y);
      box.z = std::max(box.z, v[i].pos.x), box.w = std::max(box.w, v[i].pos.y);
    }
  };
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    const List& old = lists_[size_t(l)];
    if (size_t(list.CmdBuffer.Size) != old.clips.size()) return std::nullopt;
    for (int c = 0; c < list.CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list.CmdBuffer[c];
      // A callback command draws by other means, and a changed clip or texture alters pixels
      // without moving vertices, so none of these can be bounded by comparing vertices.
      if (cmd.UserCallback || !sameRect(cmd.ClipRect, old.clips[size_t(c)]) ||
          cmd.TextureId != old.textures[size_t(c)])
        return std::nullopt;
    }
    const ImDrawVert* now = list.VtxBuffer.Data;
    size_t n = size_t(list.VtxBuffer.Size), o = old.vertices.size();
    // head and tail are the longest common prefix and suffix; bounding tail by n - head and o -
    // head keeps them from overlapping. E.g. old 10 vertices, new 12, the first 4 and last 5
    // equal: new vertices 4 to 6 and old vertex 4 are the change.
    size_t head = 0;
    while (head < n && head < o && sameVertex(now[head], old.vertices[head])) ++head;
    size_t tail = 0;
    while (tail < n - head && tail < o - head &&
           sameVertex(now[n - 1 - tail], old.vertices[o - 1 - tail]))
      ++tail;
    grow(now + head, n - head - tail);
    // Old vertices count too: where something was drawn before and no longer is must be repainted.
    grow(old.vertices.data() + head, o - head - tail);
  }
  return box;
}

void FrameDamage::keep(const ImDrawData& data) {
  // Lists are reused in place, so their buffers keep their capacity from frame to frame.
  lists_.resize(size_t(data.CmdListsCount));
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    List& kept = lists_[size_t(l)];
    kept.vertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
    kept.clips.clear();
    kept.textures.clear();
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      kept.clips.push_back(cmd.ClipRect);
      kept.textures.push_back(cmd.TextureId);
    }
  }
  valid_ = true;
}

void clipDrawData(ImDrawData& data, const ImVec4& rect) {
  for (int l = 0; l < data.CmdListsCount; ++l) {
    for (ImDrawCmd& cmd : data.CmdLists[l]->CmdBuffer) {
      ImVec4& c = cmd.ClipRect;
      c.x = std::max(c.x, rect.x), c.y = std::max(c.y, rect.y);
      c.z = std::min(c.z, rect.z), c.w = std::min(c.w, rect.w);
      // A clip rectangle with no area left sets the command's element count to 0, so it draws
      // nothing though it stays in the list.
      if (c.z <= c.x || c.w <= c.y) cmd.ElemCount = 0;
    }
  }
}

}  // namespace toolkit
