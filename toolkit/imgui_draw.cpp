#include "toolkit/imgui_draw.h"

#include <algorithm>

#include "toolkit/font_atlas.h"

namespace toolkit {

namespace {
ImU32 toU32(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }
ImVec4 toVec4(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }
}  // namespace

Palette makePalette(const Theme& t, Variant v) {
  auto c = [&](std::string_view name) { return toU32(t.Color(name, v)); };
  namespace n = colorName;
  return {c(n::background), c(n::foreground), c(n::button), c(n::hover), c(n::pressed),
          c(n::disabledButton), c(n::disabled), c(n::primary), c(n::foregroundOnPrimary),
          c(n::inputBackground),
          c(n::inputBorder), c(n::hyperlink), c(n::overlay), c(n::shadow), c(n::separator),
          c(n::selection), c(n::error), c(n::scrollBar)};
}

void applyStyle(ImGuiStyle& style, const Palette& p, const Theme& theme, float scale) {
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
  ImFont* f = fonts ? fonts->fontFor(style) : nullptr;
  return f ? f : ImGui::GetFont();
}

Vec ImGuiTextMeasurer::measure(std::string_view text, TextStyle style) const {
  ImFont* f = fontFor(style);
  ImVec2 s = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  // A text with line ends (a dialog's message) is as tall as its lines.
  return {s.x, std::max(s.y, f->FontSize)};
}

void drawText(ImVec2 pos, ImU32 color, std::string_view text, TextStyle style) {
  ImFont* f = fontFor(style);
  ImGui::GetWindowDrawList()->AddText(f, f->FontSize, pos, color, text.data(),
                                      text.data() + text.size());
}

}  // namespace toolkit
