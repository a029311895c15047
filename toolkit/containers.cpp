/*
 * Lays out widgets in two passes: naturalSize sums the children along the stacking axis plus one
 * padding per gap and takes the largest size across it, then place hands each child a rectangle
 * cut from the given area in order. Children never shrink: place uses their natural sizes whatever
 * the area, so content that is too large runs past the area's edge, and only Border's middle row
 * is clamped at zero. draw asks each child to draw itself, in order for the boxes and top, bottom,
 * left, right, centre for Border.
 */
#include "toolkit/containers.h"

#include <algorithm>

namespace toolkit {

Vec VBox::naturalSize(const LayoutContext& ctx) const {
  Vec size;
  for (const auto& o : objects_) {
    Vec s = o->naturalSize(ctx);
    size.x = std::max(size.x, s.x);
    size.y += s.y;
  }
  // For example, children 10, 20 and 30 high with padding 4 give 60 + 2·4 = 68; an empty box is 0
  // by 0.
  if (objects_.size() > 1) size.y += ctx.padding * float(objects_.size() - 1);
  return size;
}

void VBox::place(Rect area, const LayoutContext& ctx) {
  area_ = area;
  float y = area.y;
  for (const auto& o : objects_) {
    // Natural heights are asked for again while placing; the area's height does not limit them.
    float h = o->naturalSize(ctx).y;
    o->place({area.x, y, area.w, h}, ctx);
    y += h + ctx.padding;
  }
}

void VBox::draw(const LayoutContext& ctx) {
  for (const auto& o : objects_) o->draw(ctx);
}

Vec HBox::naturalSize(const LayoutContext& ctx) const {
  Vec size;
  for (const auto& o : objects_) {
    Vec s = o->naturalSize(ctx);
    size.x += s.x;
    size.y = std::max(size.y, s.y);
  }
  if (objects_.size() > 1) size.x += ctx.padding * float(objects_.size() - 1);
  return size;
}

void HBox::place(Rect area, const LayoutContext& ctx) {
  area_ = area;
  float x = area.x;
  for (const auto& o : objects_) {
    // As in VBox, the natural width is used whatever the area's width.
    float w = o->naturalSize(ctx).x;
    o->place({x, area.y, w, area.h}, ctx);
    x += w + ctx.padding;
  }
}

void HBox::draw(const LayoutContext& ctx) {
  for (const auto& o : objects_) o->draw(ctx);
}

Vec Border::naturalSize(const LayoutContext& ctx) const {
  auto size = [&](const WidgetPtr& w) { return w ? w->naturalSize(ctx) : Vec{}; };
  // Padding is counted only next to a filled slot, so an empty slot takes no space.
  auto gap = [&](const WidgetPtr& w) { return w ? ctx.padding : 0.0f; };
  Vec t = size(top_), b = size(bottom_), l = size(left_), r = size(right_), c = size(center_);
  float middleW = l.x + gap(left_) + c.x + gap(right_) + r.x;
  float middleH = std::max({l.y, c.y, r.y});
  // For example, top 100×20, left 30×40, centre 50×40, padding 5 and nothing else: middleW = 30 +
  // 5 + 50 = 85, width max(100, 85) = 100, height 20 + 5 + 40 = 65.
  return {std::max({t.x, b.x, middleW}), t.y + gap(top_) + middleH + gap(bottom_) + b.y};
}

void Border::place(Rect area, const LayoutContext& ctx) {
  area_ = area;
  float top = area.y, bottom = area.y + area.h, left = area.x, right = area.x + area.w;
  if (top_) {
    float h = top_->naturalSize(ctx).y;
    top_->place({area.x, top, area.w, h}, ctx);
    top += h + ctx.padding;
  }
  if (bottom_) {
    float h = bottom_->naturalSize(ctx).y;
    bottom_->place({area.x, bottom - h, area.w, h}, ctx);
    bottom -= h + ctx.padding;
  }
  // When top and bottom overlap in a small area, the middle row gets zero height.
  float middleH = std::max(0.0f, bottom - top);
  if (left_) {
    float w = left_->naturalSize(ctx).x;
    left_->place({left, top, w, middleH}, ctx);
    left += w + ctx.padding;
  }
  if (right_) {
    float w = right_->naturalSize(ctx).x;
    right_->place({right - w, top, w, middleH}, ctx);
    right -= w + ctx.padding;
  }
  // The centre gets whatever width left and right leave, never less than zero.
  if (center_) center_->place({left, top, std::max(0.0f, right - left), middleH}, ctx);
}

void Border::draw(const LayoutContext& ctx) {
  for (const WidgetPtr* w : {&top_, &bottom_, &left_, &right_, &center_})
    if (*w) (*w)->draw(ctx);
}

}  // namespace toolkit
