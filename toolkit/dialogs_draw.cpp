// Drawing dialog bodies with ImGui. The window draws each dialog as a modal
// popup and calls drawBody inside it.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "toolkit/file_dialogs.h"
#include "toolkit/focus.h"
#include "toolkit/imgui_draw.h"
#include "toolkit/texts.h"
#include "toolkit/text_layout.h"
#include "toolkit/widgets.h"

namespace toolkit {
namespace {

// Keeps the text field just drawn (whose id is id) active after ImGui let
// go of it on Enter, so that what is typed next lands in it. It held
// before, and holds text from now on: the caret stays where it was, or
// goes to the end of a new text. ImGui 1.86 has no call for this; this is
// what the field does itself when it becomes active (the version is pinned).
void keepTextFieldActive(ImGuiID id, const std::string& before, const std::string& text) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  if (!state) return;
  const int size = int(text.size()) + 1;
  state->TextW.resize(size);
  const char* end = nullptr;
  int length = ImTextStrFromUtf8(state->TextW.Data, size, text.c_str(), nullptr, &end);
  if (text != before) {
    state->Stb.cursor = length;
    state->ClearSelection();
    state->CursorFollow = true;
  }
  state->CurLenW = length;
  state->CurLenA = int(end - text.c_str());
  state->TextA.resize(0);
  state->TextAIsValid = false;  // shown from the field's buffer until edited
  state->InitialTextA.resize(size);
  std::memcpy(state->InitialTextA.Data, text.c_str(), size_t(size));  // what Escape restores
  state->CursorClamp();
  ImGui::SetActiveID(id, ImGui::GetCurrentWindow());
  ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
}

}  // namespace

CustomDialog::Layout CustomDialog::layout(const LayoutContext& ctx) {
  const ImGuiStyle& style = ImGui::GetStyle();
  ImVec2 view = ImGui::GetMainViewport()->Size;
  float maxWidth = std::floor(view.x * 0.9f) - 2 * style.WindowPadding.x;
  float maxHeight = std::floor(view.y * 0.9f) - 2 * style.WindowPadding.y - ImGui::GetFrameHeight();
  Layout l;
  l.content = ctx;
  l.content.wrapWidth = maxWidth;
  l.buttonSize = dismissButton()->naturalSize(ctx);
  for (const WidgetPtr& b : pinned_) {
    Vec s = b->naturalSize(ctx);
    l.pinnedSize.x = std::max(l.pinnedSize.x, s.x);
    l.pinnedSize.y += s.y + ctx.padding;  // each below a gap
  }
  if (!scrolled_) l.pinnedSize.y = std::max(l.pinnedSize.y - ctx.padding, 0.0f);
  l.contentSize = scrolled_ ? scrolled_->naturalSize(l.content) : Vec{};
  float roomY = std::max(maxHeight - 2 * ctx.padding - l.buttonSize.y - l.pinnedSize.y, ImGui::GetFrameHeight());
  if (l.contentSize.y > roomY) {
    // Scrolls: the bar takes its width from the text.
    l.content.wrapWidth = maxWidth - style.ScrollbarSize;
    l.contentSize = scrolled_->naturalSize(l.content);
    l.viewSize = {maxWidth, roomY};
  } else {
    l.viewSize = {std::min(std::max({l.contentSize.x, l.pinnedSize.x, l.buttonSize.x}), maxWidth),
                  l.contentSize.y};
  }
  l.contentSize.x = std::min(std::max(l.contentSize.x, l.viewSize.x), l.content.wrapWidth);
  return l;
}

void CustomDialog::drawBody(const LayoutContext& ctx) {
  Layout l = layout(ctx);
  ImVec2 origin = ImGui::GetCursorScreenPos();
  if (scrolled_) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    ImGui::BeginChild("##content", ImVec2(l.viewSize.x, l.viewSize.y), false);
    ImVec2 at = ImGui::GetCursorScreenPos();
    scrolled_->place({at.x, at.y, l.contentSize.x, l.contentSize.y}, l.content);
    scrolled_->draw(l.content);
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(l.contentSize.x, l.contentSize.y));
    // The keys that scroll a long text.
    float line = ImGui::GetTextLineHeightWithSpacing(), page = l.viewSize.y - line;
    float scroll = ImGui::GetScrollY();
    if (layerKeyPressed(ImGuiKey_DownArrow, true)) ImGui::SetScrollY(scroll + line);
    if (layerKeyPressed(ImGuiKey_UpArrow, true)) ImGui::SetScrollY(scroll - line);
    if (layerKeyPressed(ImGuiKey_PageDown, true)) ImGui::SetScrollY(scroll + page);
    if (layerKeyPressed(ImGuiKey_PageUp, true)) ImGui::SetScrollY(scroll - page);
    if (layerKeyPressed(ImGuiKey_Home)) ImGui::SetScrollY(0);
    if (layerKeyPressed(ImGuiKey_End)) ImGui::SetScrollY(ImGui::GetScrollMaxY());
    ImGui::EndChild();
    ImGui::PopStyleColor();
  }
  // The content's buttons across the dialog's width, as its box would have
  // them, but outside the scrolling part.
  float y = origin.y + l.viewSize.y;
  for (const WidgetPtr& b : pinned_) {
    if (scrolled_ || b != pinned_.front()) y += ctx.padding;
    float h = b->naturalSize(ctx).y;
    b->place({origin.x, y, l.viewSize.x, h}, ctx);
    b->draw(ctx);
    y += h;
  }
  const WidgetPtr& button = dismissButton();
  Vec b = l.buttonSize;
  float buttonY = y + 2 * ctx.padding;
  button->place({origin.x + (l.viewSize.x - b.x) * 0.5f, buttonY, b.x, b.y}, ctx);
  button->draw(ctx);
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(l.viewSize.x, buttonY + b.y - origin.y));

  focusChain().focusFirstIfNone();
  if (layerKeyPressed(ImGuiKey_LeftArrow, true)) focusChain().move(-1);
  if (layerKeyPressed(ImGuiKey_RightArrow, true)) focusChain().move(1);
  if (layerKeyPressed(ImGuiKey_Escape)) dismiss();
}

void FileDialogBase::drawBody(const LayoutContext&) {
  const Palette& p = frameState().palette;
  // Most of the window, whatever the folder holds.
  ImVec2 view = ImGui::GetMainViewport()->Size;
  Vec size{std::floor(view.x * 0.86f), std::floor(view.y * 0.72f)};
  ImGuiStyle& style = ImGui::GetStyle();
  float rowHeight = ImGui::GetFrameHeight();

  const Texts& t = texts();
  // Keys, before the controls are drawn: a move into the list leaves the
  // path field, which then shows the selected entry's path.
  bool pathActive = ImGui::GetActiveID() != 0 && ImGui::GetActiveID() == pathId_;
  bool listKeys = !pathActive;
  bool down = layerKeyPressed(ImGuiKey_DownArrow, true), up = layerKeyPressed(ImGuiKey_UpArrow, true);
  if (down || up) {
    moveSelection(down ? 1 : -1);
    listFocused_ = true;
    scrollToSelected_ = true;
    if (pathActive) ImGui::ClearActiveID();
  } else if (layerKeyPressed(ImGuiKey_Tab)) {
    listFocused_ = !listFocused_;
    if (listFocused_) {
      if (pathActive) ImGui::ClearActiveID();
      if (!selected()) moveSelection(1);
      scrollToSelected_ = true;
    } else {
      focusPath_ = true;
    }
  } else if (listKeys && layerKeyPressed(ImGuiKey_Backspace, true)) {
    goUpSelectingFolder();
    listFocused_ = true;
    scrollToSelected_ = true;
  } else if (listKeys && (layerKeyPressed(ImGuiKey_Enter) || layerKeyPressed(ImGuiKey_KeyPadEnter))) {
    if (selected()) {
      activate(*selected());
    } else {
      confirm();
    }
    scrollToSelected_ = true;
  }

  // Path row: up, then an editable path; Enter confirms (or enters a folder).
  if (ImGui::Button(std::string(t.up).c_str())) goUp();
  ImGui::SameLine();
  ImGui::SetNextItemWidth(size.x - ImGui::GetItemRectSize().x - style.ItemSpacing.x);
  if ((ImGui::IsWindowAppearing() && !listFocused_) || std::exchange(focusPath_, false))
    ImGui::SetKeyboardFocusHere();
  std::string edited = pathText();
  // Tab is the dialog's own: between the path field and the list.
  ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
  bool enter = ImGui::InputText("##path", &edited, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::PopItemFlag();
  pathId_ = ImGui::GetItemID();
  if (ImGui::IsItemActivated()) listFocused_ = false;
  if (edited != pathText()) setPathText(edited);
  if (enter) {
    confirm();
    // Refused, or a folder opened: the field keeps the keys, as in a
    // system's file dialog.
    if (!finished_) keepTextFieldActive(pathId_, edited, pathText());
  }

  if (!notice().empty()) {
    // Wrapped: a refused path may be long.
    ImGuiTextMeasurer measurer;
    auto lines = wrapText(notice(), size.x, measurer);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    for (size_t i = 0; i < lines.size(); ++i)
      drawText(ImVec2(pos.x, pos.y + float(i) * ImGui::GetFontSize()), p.error,
               std::string_view(notice()).substr(lines[i].begin, lines[i].end - lines[i].begin));
    ImGui::Dummy(ImVec2(size.x, float(lines.size()) * ImGui::GetFontSize()));
  }

  // Entries; a double click enters a folder or takes a file.
  float listHeight = size.y - (ImGui::GetCursorPosY() - ImGui::GetCursorStartPos().y) - rowHeight -
                     style.ItemSpacing.y;
  ImGui::BeginChild("##entries", ImVec2(size.x, std::max(listHeight, rowHeight)), true);
  std::optional<size_t> clicked, doubleClicked;
  bool scroll = std::exchange(scrollToSelected_, false);
  for (size_t i = 0; i < listing().entries.size(); ++i) {
    const FolderEntry& e = listing().entries[i];
    ImGui::PushID(int(i));
    ImVec2 pos = ImGui::GetCursorScreenPos();
    if (ImGui::Selectable("##entry", selected() == i, ImGuiSelectableFlags_AllowDoubleClick)) {
      if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        doubleClicked = i;
      } else {
        clicked = i;
      }
    }
    if (scroll && selected() == i)
      ImGui::ScrollToBringRectIntoView(ImGui::GetCurrentWindow(),
                                       ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
    std::string text = e.isFolder ? e.name + "/" : e.name;
    // Folders differ by their "/": the primary colour would lose contrast on
    // a hovered or selected row.
    drawText(pos, p.foreground, text);
    ImGui::PopID();
  }
  if (listing().entries.empty() && listing().error.empty()) {
    ImVec2 at = ImGui::GetCursorScreenPos();
    drawText(at, p.disabled, t.emptyFolder);
  }
  ImGui::EndChild();
  // Acted on after the list is drawn: both may replace the listing.
  if (doubleClicked) {
    activate(*doubleClicked);
  } else if (clicked) {
    select(*clicked);
    listFocused_ = true;
  }

  // Buttons at the right.
  float cancelW =
      ImGui::CalcTextSize(t.cancel.data(), t.cancel.data() + t.cancel.size()).x + style.FramePadding.x * 4;
  float confirmW = ImGui::CalcTextSize(confirmText_.c_str()).x + style.FramePadding.x * 4;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + size.x - cancelW - confirmW - style.ItemSpacing.x);
  bool escape = layerKeyPressed(ImGuiKey_Escape);
  if (ImGui::Button(std::string(t.cancel).c_str(), ImVec2(cancelW, 0)) || escape) {
    cancel();
  }
  ImGui::SameLine();
  if (ImGui::Button(confirmText_.c_str(), ImVec2(confirmW, 0))) confirm();
}

}  // namespace toolkit
