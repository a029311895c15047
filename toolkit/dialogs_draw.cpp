// Drawing dialog bodies with ImGui. The window draws each dialog as a modal
// popup and calls drawBody inside it.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "toolkit/file_dialogs.h"
#include "toolkit/imgui_draw.h"
#include "toolkit/texts.h"
#include "toolkit/widgets.h"

namespace toolkit {

void CustomDialog::drawBody(const LayoutContext& ctx) {
  ImVec2 origin = ImGui::GetCursorScreenPos();
  Vec c = content_ ? content_->naturalSize(ctx) : Vec{};
  const WidgetPtr& button = dismissButton();
  Vec b = button->naturalSize(ctx);
  float width = std::max(c.x, b.x);
  if (content_) {
    content_->place({origin.x, origin.y, width, c.y}, ctx);
    content_->draw(ctx);
  }
  float buttonY = origin.y + c.y + 2 * ctx.padding;
  button->place({origin.x + (width - b.x) * 0.5f, buttonY, b.x, b.y}, ctx);
  button->draw(ctx);
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(width, buttonY + b.y - origin.y));
}

Vec FileDialogBase::bodySize(const LayoutContext&) {
  ImVec2 view = ImGui::GetMainViewport()->Size;
  return {std::floor(view.x * 0.86f), std::floor(view.y * 0.72f)};
}

void FileDialogBase::drawBody(const LayoutContext& ctx) {
  const Palette& p = frameState().palette;
  Vec size = bodySize(ctx);
  ImGuiStyle& style = ImGui::GetStyle();
  float rowHeight = ImGui::GetFrameHeight();

  const Texts& t = texts();
  // Path row: up, then an editable path; Enter confirms (or enters a folder).
  if (ImGui::Button(std::string(t.up).c_str())) goUp();
  ImGui::SameLine();
  ImGui::SetNextItemWidth(size.x - ImGui::GetItemRectSize().x - style.ItemSpacing.x);
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  std::string edited = pathText();
  bool enter = ImGui::InputText("##path", &edited, ImGuiInputTextFlags_EnterReturnsTrue);
  if (edited != pathText()) setPathText(edited);
  if (enter) confirm();

  if (!notice().empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, p.error);
    ImGui::TextUnformatted(notice().c_str());
    ImGui::PopStyleColor();
  }

  // Entries; a double click enters a folder or takes a file.
  float listHeight = size.y - (ImGui::GetCursorPosY() - ImGui::GetCursorStartPos().y) - rowHeight -
                     style.ItemSpacing.y;
  ImGui::BeginChild("##entries", ImVec2(size.x, std::max(listHeight, rowHeight)), true);
  std::optional<size_t> clicked, doubleClicked;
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
  }

  // Buttons at the right.
  float cancelW =
      ImGui::CalcTextSize(t.cancel.data(), t.cancel.data() + t.cancel.size()).x + style.FramePadding.x * 4;
  float confirmW = ImGui::CalcTextSize(confirmText_.c_str()).x + style.FramePadding.x * 4;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + size.x - cancelW - confirmW - style.ItemSpacing.x);
  bool escape = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
                ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  if (ImGui::Button(std::string(t.cancel).c_str(), ImVec2(cancelW, 0)) || escape) {
    cancel();
  }
  ImGui::SameLine();
  if (ImGui::Button(confirmText_.c_str(), ImVec2(confirmW, 0))) confirm();
}

}  // namespace toolkit
