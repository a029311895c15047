// Drawing the retained widgets with ImGui, at the areas layout gave them.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "toolkit/event_loop.h"
#include "toolkit/focus.h"
#include "toolkit/imgui_draw.h"
#include "toolkit/open_url.h"
#include "toolkit/text_layout.h"
#include "toolkit/widgets.h"

namespace toolkit {
namespace {

ImVec2 topLeft(const Rect& r) { return {r.x, r.y}; }
ImVec2 bottomRight(const Rect& r) { return {r.x + r.w, r.y + r.h}; }

// Where one line of text starts inside an area: vertically centred, leading
// or centred horizontally.
ImVec2 textOrigin(const Rect& r, Vec text, Align align, float innerPadding) {
  float x = align == Align::Center ? r.x + (r.w - text.x) * 0.5f : r.x + innerPadding;
  return {std::floor(x), std::floor(r.y + (r.h - text.y) * 0.5f)};
}

// The label whose selection counts (one at a time, as on a desktop), and
// the layer it was drawn in.
const Label* selectionOwner = nullptr;
const FocusChain* selectionLayer = nullptr;
int selectAllFrame = -1;

bool ctrlPressed(int imguiKey) { return ImGui::GetIO().KeyCtrl && layerKeyPressed(imguiKey); }

}  // namespace

void Label::draw(const LayoutContext& ctx) {
  if (ctx.wrapWidth > 0) {
    drawWrapped(ctx);
  } else {
    drawLine(ctx);
  }
}

void Label::drawLine(const LayoutContext& ctx) {
  TextStyle style{.bold = bold_};
  std::string shown = shortenMiddle(text_, area_.w - 2 * ctx.innerPadding, *ctx.text, style);
  Vec t = ctx.text->measure(shown, style);
  drawText(textOrigin(area_, t, align_, ctx.innerPadding), frameState().palette.foreground, shown,
           style);
  if (shown.size() == text_.size() || !ImGui::IsWindowHovered() ||
      !ImGui::IsMouseHoveringRect(topLeft(area_), bottomRight(area_)))
    return;
  // The whole text, wrapped to the window's width.
  float maxWidth = ImGui::GetMainViewport()->Size.x * 0.9f - 2 * ImGui::GetStyle().WindowPadding.x;
  auto lines = wrapText(text_, maxWidth, *ctx.text, style);
  float lineHeight = ctx.text->measure("", style).y, width = 0;
  ImGui::BeginTooltip();
  ImVec2 pos = ImGui::GetCursorScreenPos();
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& l = lines[i];
    drawText(ImVec2(pos.x, pos.y + float(i) * lineHeight), frameState().palette.foreground,
             std::string_view(text_).substr(l.begin, l.end - l.begin), style);
    width = std::max(width, l.width);
  }
  ImGui::Dummy(ImVec2(width, float(lines.size()) * lineHeight));
  ImGui::EndTooltip();
}

void Label::drawWrapped(const LayoutContext& ctx) {
  const Palette& p = frameState().palette;
  TextStyle style{.bold = bold_};
  std::string_view text = text_;
  auto lines = wrapText(text, area_.w - 2 * ctx.innerPadding, *ctx.text, style);
  float lineHeight = ctx.text->measure("", style).y;
  float top = area_.y + ctx.innerPadding;
  auto width = [&](size_t a, size_t b) { return ctx.text->measure(text.substr(a, b - a), style).x; };
  auto lineX = [&](const TextLine& l) {
    return std::floor(align_ == Align::Center ? area_.x + (area_.w - l.width) * 0.5f
                                              : area_.x + ctx.innerPadding);
  };
  auto offsetAt = [&](ImVec2 m) {
    long row = long(std::floor((m.y - top) / lineHeight));
    const TextLine& l = lines[size_t(std::clamp(row, 0L, long(lines.size()) - 1))];
    float x = lineX(l);
    for (size_t i = l.begin; i < l.end;) {
      size_t next = nextCharEnd(text, i);
      float w = width(i, next);
      if (m.x < x + w * 0.5f) return i;
      x += w;
      i = next;
    }
    return l.end;
  };

  // Selecting: press and drag, a double click takes a word, shift extends.
  ImGui::SetCursorScreenPos(topLeft(area_));
  ImGui::PushID(this);
  ImGui::InvisibleButton("##text", ImVec2(std::max(area_.w, 1.0f), std::max(area_.h, 1.0f)));
  ImGui::PopID();
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
  ImVec2 mouse = ImGui::GetMousePos();
  if (ImGui::IsItemActivated()) {
    size_t at = offsetAt(mouse);
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
      std::tie(anchor_, caret_) = wordAround(text, at);
    } else if (ImGui::GetIO().KeyShift && selectionOwner == this) {
      caret_ = at;
    } else {
      anchor_ = caret_ = at;
    }
    selectionOwner = this;
    selectionLayer = currentFocusChain();
  } else if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    caret_ = offsetAt(mouse);
  }
  bool owner = selectionOwner == this && selectionLayer == currentFocusChain();
  bool ownerHere = selectionOwner && selectionLayer == currentFocusChain();
  if (ctrlPressed(ImGuiKey_A) && (owner || (!ownerHere && selectAllFrame != ImGui::GetFrameCount()))) {
    selectAllFrame = ImGui::GetFrameCount();
    anchor_ = 0;
    caret_ = text.size();
    selectionOwner = this;
    selectionLayer = currentFocusChain();
    owner = true;
  }
  auto [selBegin, selEnd] = owner ? selection() : std::pair<size_t, size_t>{0, 0};
  if (owner && selEnd > selBegin && ctrlPressed(ImGuiKey_C))
    ImGui::SetClipboardText(selectedText().c_str());

  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& l = lines[i];
    float x = lineX(l), y = top + float(i) * lineHeight;
    size_t a = std::max(selBegin, l.begin), b = std::min(selEnd, l.end);
    if (a < b || (selBegin <= l.end && selEnd > l.end)) {
      float x0 = x + width(l.begin, a), x1 = x + width(l.begin, std::max(a, b));
      if (selEnd > l.end) x1 += lineHeight * 0.25f;  // the selection goes on past the line end
      dl->AddRectFilled(ImVec2(x0, y), ImVec2(x1, y + lineHeight), p.selection);
    }
    drawText(ImVec2(x, y), p.foreground, text.substr(l.begin, l.end - l.begin), style);
  }
}

void Button::draw(const LayoutContext& ctx) {
  const Palette& p = frameState().palette;
  ImGui::SetCursorScreenPos(topLeft(area_));
  ImGui::PushID(this);
  if (disabled_) {
    ImGui::PushStyleColor(ImGuiCol_Button, p.disabledButton);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, p.disabledButton);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, p.disabledButton);
    ImGui::PushStyleColor(ImGuiCol_Border, p.disabledButton);
  }
  ImGui::BeginDisabled(disabled_);
  bool tapped = ImGui::Button("##button", ImVec2(area_.w, area_.h));
  ImGui::EndDisabled();
  if (disabled_) ImGui::PopStyleColor(4);
  ImGui::PopID();
  Vec t = ctx.text->measure(text_, {});
  drawText(textOrigin(area_, t, Align::Center, 0), disabled_ ? p.disabled : p.foreground, text_);
  FocusChain* focus = currentFocusChain();
  if (focus && focus->add(this, !disabled_)) {
    if (focus->visible()) drawFocusRing(area_);
    tapped = tapped || layerActivatePressed();
  }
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
  float fraction = float(clampProgress(value_));
  if (fraction > 0) {
    dl->AddRectFilled(topLeft(area_), ImVec2(area_.x + area_.w * fraction, area_.y + area_.h),
                      p.primary, rounding);
  }
  dl->AddRect(topLeft(area_), bottomRight(area_), p.inputBorder, rounding);
  std::string text = progressText(value_);
  Vec t = ctx.text->measure(text, {});
  // The percentage takes the colour that reads on what lies beneath it: the
  // part over the filled bar in its own colour.
  ImVec2 origin = textOrigin(area_, t, Align::Center, 0);
  float split = area_.x + area_.w * fraction;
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
  bool tapped = ImGui::InvisibleButton("##link", ImVec2(std::max(t.x, 1.0f), std::max(t.y, 1.0f)));
  bool hovered = ImGui::IsItemHovered();
  ImGui::PopID();
  drawText(origin, p.hyperlink, text_);
  FocusChain* focus = currentFocusChain();
  if (focus && focus->add(this, true)) {
    float margin = std::floor(ctx.innerPadding * 0.75f);
    if (focus->visible())
      drawFocusRing({origin.x - margin, origin.y - margin, t.x + 2 * margin, t.y + 2 * margin});
    tapped = tapped || layerActivatePressed();
  }
  if (hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    float y = origin.y + t.y - 1;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(origin.x, y), ImVec2(origin.x + t.x, y), p.hyperlink);
  }
  if (tapped) openUrl(url_);
}

}  // namespace toolkit
