// Drawing the retained widgets with ImGui, at the areas layout gave them.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "toolkit/event_loop.h"
#include "toolkit/imgui_draw.h"
#include "toolkit/open_url.h"
#include "toolkit/widgets.h"

namespace toolkit {
namespace {

// ImGui takes corners, not sizes.
ImVec2 topLeft(const Rect& r) { return {r.x, r.y}; }
ImVec2 bottomRight(const Rect& r) { return {r.x + r.w, r.y + r.h}; }

// Where one line of text starts inside an area: vertically centred, leading
// or centred horizontally.
ImVec2 textOrigin(const Rect& r, Vec text, Align align, float innerPadding) {
  // Floored to whole pixels so text stays sharp. Example: area at x 10, width 100, text 41 wide
  // centred starts at 39.5 and is drawn at 39.
  float x = align == Align::Center ? r.x + (r.w - text.x) * 0.5f : r.x + innerPadding;
  return {std::floor(x), std::floor(r.y + (r.h - text.y) * 0.5f)};
}

}  // namespace

void Label::draw(const LayoutContext& ctx) {
  TextStyle style{.bold = bold_};
  Vec t = ctx.text->measure(text_, style);
  drawText(textOrigin(area_, t, align_, ctx.innerPadding), frameState().palette.foreground, text_,
           style);
}

void Button::draw(const LayoutContext& ctx) {
  const Palette& p = frameState().palette;
  ImGui::SetCursorScreenPos(topLeft(area_));
  // The widget's address makes the shared "##button" label a distinct ID for each button.
  ImGui::PushID(this);
  if (disabled_) {
    // The disabled colour for every state, so hovering or pressing a disabled button changes
    // nothing on screen.
    ImGui::PushStyleColor(ImGuiCol_Button, p.disabledButton);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, p.disabledButton);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, p.disabledButton);
    ImGui::PushStyleColor(ImGuiCol_Border, p.disabledButton);
  }
  ImGui::BeginDisabled(disabled_);
  // ImGui draws only the frame; the text goes on top afterwards so it can take its own colour.
  bool tapped = ImGui::Button("##button", ImVec2(area_.w, area_.h));
  ImGui::EndDisabled();
  // Pops exactly the four colours pushed above.
  if (disabled_) ImGui::PopStyleColor(4);
  ImGui::PopID();
  Vec t = ctx.text->measure(text_, {});
  drawText(textOrigin(area_, t, Align::Center, 0), disabled_ ? p.disabled : p.foreground, text_);
  // The cast shared_ptr keeps the Button alive for the posted tap, which checks disabled_ again.
  if (tapped) {
    // The handler runs between frames, so it may change any widget.
    postToEventThread([self = std::static_pointer_cast<Button>(shared_from_this())] { self->tap(); });
  }
}

void ProgressBar::draw(const LayoutContext& ctx) {
  const Palette& p = frameState().palette;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float rounding = ImGui::GetStyle().FrameRounding;
  dl->AddRectFilled(topLeft(area_), bottomRight(area_), p.inputBackground, rounding);
  // Example: width 200 and value 0.25 fill the first 50 pixels.
  float fraction = float(clampProgress(value_));
  if (fraction > 0) {
    dl->AddRectFilled(topLeft(area_), ImVec2(area_.x + area_.w * fraction, area_.y + area_.h),
                      p.primary, rounding);
  }
  // The border goes last so the fill does not cover it.
  dl->AddRect(topLeft(area_), bottomRight(area_), p.inputBorder, rounding);
  std::string text = progressText(value_);
  Vec t = ctx.text->measure(text, {});
  // The percentage takes the colour that reads on what lies beneath it: the
  // part over the filled bar in its own colour.
  ImVec2 origin = textOrigin(area_, t, Align::Center, 0);
  float split = area_.x + area_.w * fraction;
  // Both passes use the same origin; the two clips, each intersected with the current one, split
  // the one text at the fill's edge.
  ImGui::PushClipRect(ImVec2(split, area_.y), bottomRight(area_), true);
  drawText(origin, p.foreground, text);
  ImGui::PopClipRect();
  ImGui::PushClipRect(topLeft(area_), ImVec2(split, area_.y + area_.h), true);
  drawText(origin, p.foregroundOnPrimary, text);
  ImGui::PopClipRect();
}

void Hyperlink::draw(const LayoutContext& ctx) {
  const Palette& p = frameState().palette;
  Vec t = ctx.text->measure(text_, {});
  ImVec2 origin = textOrigin(area_, t, Align::Leading, ctx.innerPadding);
  ImGui::SetCursorScreenPos(origin);
  ImGui::PushID(this);
  // ImGui's InvisibleButton rejects a zero size, so an empty text still gets one pixel.
  bool tapped = ImGui::InvisibleButton("##link", ImVec2(std::max(t.x, 1.0f), std::max(t.y, 1.0f)));
  bool hovered = ImGui::IsItemHovered();
  ImGui::PopID();
  drawText(origin, p.hyperlink, text_);
  if (hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // The underline sits one pixel above the text's bottom, only while hovered.
    float y = origin.y + t.y - 1;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(origin.x, y), ImVec2(origin.x + t.x, y), p.hyperlink);
  }
  // Opened during the frame, unlike Button's handler, which is posted.
  if (tapped) openUrl(url_);
}

}  // namespace toolkit
