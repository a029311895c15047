#pragma once
// Retained widgets: application code holds them and changes them from any
// thread; the layer lays them out and draws them on the event thread.
#include <functional>
#include <memory>
#include <string_view>

#include "toolkit/theme.h"

namespace toolkit {

struct Vec {
  float x = 0, y = 0;
  bool operator==(const Vec&) const = default;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// Measures one line of text, in pixels.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual Vec measure(std::string_view text, TextStyle style) const = 0;
};

// What layout needs: the theme's spacing in pixels and a text measurer.
struct LayoutContext {
  float padding = 6;       // between the objects of a box
  float innerPadding = 8;  // around a widget's text and the window's content
  const TextMeasurer* text = nullptr;
};

// Widgets are made with std::make_shared: a change from another thread keeps
// its widget alive until the event thread has applied it.
class Widget : public std::enable_shared_from_this<Widget> {
 public:
  virtual ~Widget() = default;

  // The size the widget wants, in pixels. Event thread.
  virtual Vec naturalSize(const LayoutContext& ctx) const = 0;
  // Gives the widget its area; containers place their objects. Event thread.
  virtual void place(Rect area, const LayoutContext& ctx);
  // Draws at the placed area. Event thread, inside a frame.
  virtual void draw(const LayoutContext& ctx) = 0;

  const Rect& area() const { return area_; }

  // Sets the size; a parent's layout overrides it when it places the widget.
  void resize(Vec size);

 protected:
  // Applies a change of state on the event thread (at once when called there).
  void change(std::function<void()> apply);

  Rect area_;
};

using WidgetPtr = std::shared_ptr<Widget>;

}  // namespace toolkit
