#pragma once
#include <memory>
#include <vector>

#include "toolkit/widget.h"

namespace toolkit {

// Stacks its objects from the top at their natural heights, each across the
// full width, with the theme's padding between them.
class VBox : public Widget {
 public:
  explicit VBox(std::vector<WidgetPtr> objects) : objects_(std::move(objects)) {}
  Vec naturalSize(const LayoutContext& ctx) const override;
  void place(Rect area, const LayoutContext& ctx) override;
  void draw(const LayoutContext& ctx) override;

  const std::vector<WidgetPtr>& objects() const { return objects_; }

 private:
  std::vector<WidgetPtr> objects_;
};

// Places its objects from the left at their natural widths, each at the
// box's full height, with the theme's padding between them.
class HBox : public Widget {
 public:
  explicit HBox(std::vector<WidgetPtr> objects) : objects_(std::move(objects)) {}
  Vec naturalSize(const LayoutContext& ctx) const override;
  void place(Rect area, const LayoutContext& ctx) override;
  void draw(const LayoutContext& ctx) override;

 private:
  std::vector<WidgetPtr> objects_;
};

// Top and bottom across the full width at natural height, left and right at
// natural width between them, the centre object in all that is left.
// Any slot may be empty.
class Border : public Widget {
 public:
  Border(WidgetPtr top, WidgetPtr bottom, WidgetPtr left, WidgetPtr right, WidgetPtr center)
      : top_(std::move(top)), bottom_(std::move(bottom)), left_(std::move(left)),
        right_(std::move(right)), center_(std::move(center)) {}
  Vec naturalSize(const LayoutContext& ctx) const override;
  void place(Rect area, const LayoutContext& ctx) override;
  void draw(const LayoutContext& ctx) override;

 private:
  WidgetPtr top_, bottom_, left_, right_, center_;
};

}  // namespace toolkit
