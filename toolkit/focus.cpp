/*
 * Implements keyboard focus per layer. Each frame a FocusScope clears its chain and makes it
 * current, widgets register with add in drawing order, and when the scope ends a Tab press moves
 * the focus over the items registered that frame. Scopes nest: each one restores the outer chain
 * and its key flag when it ends. focused_ is compared by identity only and is not cleared by
 * beginFrame.
 */
#include "toolkit/focus.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "toolkit/imgui_draw.h"

namespace toolkit {
namespace {
// Null outside any FocusScope.
FocusChain* currentChain = nullptr;
bool currentTakesKeys = false;
}  // namespace

bool FocusChain::add(const void* item, bool focusable) {
  items_.emplace_back(item, focusable);
  // True only for a focusable item that is the focused one.
  return focusable && item == focused_;
}

bool FocusChain::has(const void* item, bool focusableOnly) const {
  return std::any_of(items_.begin(), items_.end(), [&](const auto& i) {
    return i.first == item && (i.second || !focusableOnly);
  });
}

// Traced with 3 focusable items: step 1 from index 2 gives (2+1+3)%3 = 0, the first; step -1 from
// 0 gives 2. The step % n keeps larger steps in range. visible_ is set even when nothing was
// focused before.
void FocusChain::move(int step) {
  std::vector<const void*> order;
  for (const auto& [item, focusable] : items_)
    if (focusable) order.push_back(item);
  if (order.empty()) return;
  visible_ = true;
  auto at = std::find(order.begin(), order.end(), focused_);
  if (at == order.end()) {
    focused_ = step > 0 ? order.front() : order.back();
    return;
  }
  long n = long(order.size());
  long i = ((at - order.begin()) + step % n + n) % n;
  focused_ = order[size_t(i)];
}

void FocusChain::focusFirstIfNone() {
  // Also replaces a focused item that was not registered as focusable this frame.
  if (has(focused_, true)) return;
  for (const auto& [item, focusable] : items_) {
    if (focusable) {
      focused_ = item;
      return;
    }
  }
}

FocusScope::FocusScope(FocusChain& chain, bool takesKeys)
    : chain_(chain), takesKeys_(takesKeys), outerChain_(currentChain),
      outerTakesKeys_(currentTakesKeys) {
  chain_.beginFrame();
  currentChain = &chain;
  currentTakesKeys = takesKeys;
}

FocusScope::~FocusScope() {
  // Runs after the layer's items have registered. Ctrl+Tab is left alone, and Shift reverses the
  // direction.
  if (takesKeys_ && layerKeyPressed(ImGuiKey_Tab, true) && !ImGui::GetIO().KeyCtrl)
    chain_.move(ImGui::GetIO().KeyShift ? -1 : 1);
  currentChain = outerChain_;
  currentTakesKeys = outerTakesKeys_;
}

FocusChain* currentFocusChain() { return currentChain; }

bool layerKeyPressed(int imguiKey, bool repeat) {
  return currentTakesKeys && ImGui::IsKeyPressed(ImGui::GetKeyIndex(imguiKey), repeat);
}

bool layerActivatePressed() {
  // While a text field wants input, Enter and Space do not activate items.
  if (ImGui::GetIO().WantTextInput) return false;  // a text field takes them
  return layerKeyPressed(ImGuiKey_Enter) || layerKeyPressed(ImGuiKey_KeyPadEnter) ||
         layerKeyPressed(ImGuiKey_Space);
}

void drawFocusRing(const Rect& area) {
  // At least 2 pixels, about a seventh of the font size: 21 gives 3, so the inset is 2.5 and the
  // stroke, centred on its rectangle, stays inside the area.
  float thickness = std::max(2.0f, std::round(ImGui::GetFontSize() / 7));
  float inset = thickness * 0.5f + 1;
  ImGui::GetWindowDrawList()->AddRect(
      ImVec2(area.x + inset, area.y + inset), ImVec2(area.x + area.w - inset, area.y + area.h - inset),
      frameState().palette.primary, ImGui::GetStyle().FrameRounding, 0, thickness);
}

}  // namespace toolkit
