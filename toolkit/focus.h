#pragma once
// Keyboard focus within one layer: the window's content, or one dialog.
// Items register as they are drawn, so the order of focus is the order of
// drawing; Tab and Shift+Tab move on, Enter and Space take the focused item.
// Event thread only.
#include <utility>
#include <vector>

#include "toolkit/widget.h"

namespace toolkit {

class FocusChain {
 public:
  // Forgets the items of the last frame.
  void beginFrame() { items_.clear(); }
  // Registers an item drawn this frame; whether it has the focus.
  bool add(const void* item, bool focusable);
  // To the next (step 1) or previous (step -1) focusable item, round the end.
  // The focus shows from then on: a dialog's first focus is not drawn until
  // the keyboard moves it.
  void move(int step);
  bool visible() const { return visible_; }
  // The first focusable item, when none has the focus.
  void focusFirstIfNone();
  const void* focused() const { return focused_; }

 private:
  bool has(const void* item, bool focusableOnly) const;
  std::vector<std::pair<const void*, bool>> items_;
  const void* focused_ = nullptr;
  bool visible_ = false;
};

// While alive, the layer being drawn: widgets register with its chain, and
// keys reach it only when it is the top layer. Moves the focus on Tab and
// Shift+Tab when it ends.
class FocusScope {
 public:
  FocusScope(FocusChain& chain, bool takesKeys);
  ~FocusScope();
  FocusScope(const FocusScope&) = delete;
  FocusScope& operator=(const FocusScope&) = delete;

 private:
  FocusChain& chain_;
  bool takesKeys_;
  FocusChain* outerChain_;
  bool outerTakesKeys_;
};

// The chain of the layer being drawn, or none.
FocusChain* currentFocusChain();

// Keys of this frame as the layer being drawn sees them: none unless it is
// the top layer. ImGuiKey_ values.
bool layerKeyPressed(int imguiKey, bool repeat = false);
// Enter or Space: take the focused item.
bool layerActivatePressed();

// The focus drawn inside an item's area, so nothing clips it.
void drawFocusRing(const Rect& area);

}  // namespace toolkit
