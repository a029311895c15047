/*
 * Checks FrameDamage, which compares a frame's ImGui draw data with a kept frame and returns the
 * changed rectangle, or nothing when the whole frame must be drawn. It also checks clipDrawData,
 * which narrows every draw command to a given rectangle. Headless builds ImGui frames with no
 * window or renderer. Each case draws once with 0.3 and then with 0.9, and reports where the
 * change should land.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <optional>
#include <vector>

#include "toolkit/imgui_draw.h"

namespace {

// ImGui without a window: frames are built and never drawn.
class Headless {
 public:
  Headless() : ctx_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    // No ini file is read or written.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(400, 300);
    io.DeltaTime = 1.0f / 60;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // ImGui needs the font texture built before NewFrame, even though nothing is drawn.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~Headless() { ImGui::DestroyContext(ctx_); }

  // Builds a frame twice (ImGui settles sizes over a frame) and returns it.
  ImDrawData& frame(const std::function<void()>& body) {
    for (int i = 0; i < 2; ++i) {
      ImGui::NewFrame();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 300));
      ImGui::Begin("content", nullptr, ImGuiWindowFlags_NoDecoration);
      body();
      ImGui::End();
      ImGui::Render();
    }
    return *ImGui::GetDrawData();
  }

 private:
  ImGuiContext* ctx_;
};

bool inside(const ImVec4& box, const ImVec4& area) {
  return box.x >= area.x && box.y >= area.y && box.z <= area.z && box.w <= area.w;
}

}  // namespace

TEST(FrameDamageTest, FindsWhatChangedOrSaysTheWholeFrameMust) {
  struct Case {
    const char* name;
    std::function<void(float, ImVec4&)> body;  // draws with a value; reports where it changes
    bool whole;                                // the change is one of structure
  };
  auto texts = [] {
    ImGui::TextUnformatted("above");
    ImGui::Button("a button");
  };
  std::vector<Case> cases = {
      {"a progress bar moves",
       [&](float v, ImVec4& where) {
         texts();
         ImGui::ProgressBar(v, ImVec2(300, 20));
         ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
         where = ImVec4(a.x, a.y, b.x, b.y);
         ImGui::TextUnformatted("below");
       },
       false},
      {"a line comes and goes amid other drawing (a caret)",
       [&](float v, ImVec4& where) {
         texts();
         ImDrawList* list = ImGui::GetWindowDrawList();
         where = ImVec4(97, 77, 103, 103);  // with its anti-aliased fringe
         // A 20-pixel line at x = 100; the expected area leaves 3 pixels on each side for
         // anti-aliasing.
         if (v > 0.5f) list->AddLine(ImVec2(100, 80), ImVec2(100, 100), IM_COL32_WHITE);
         ImGui::TextUnformatted("below");
       },
       false},
      {"a clipped part appears",
       [&](float v, ImVec4&) {
         texts();
         if (v > 0.5f) {
           // A clip rectangle only at 0.9 changes the commands' structure, not just their
           // contents.
           ImGui::PushClipRect(ImVec2(10, 10), ImVec2(50, 50), true);
           ImGui::TextUnformatted("clipped");
           ImGui::PopClipRect();
         }
       },
       true},
      {"a window appears",
       [&](float v, ImVec4&) {
         texts();
         if (v > 0.5f) {
           // A second window adds a whole draw list.
           ImGui::Begin("another");
           ImGui::TextUnformatted("more");
           ImGui::End();
         }
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless imgui;
    toolkit::FrameDamage damage;
    ImVec4 where;
    // Before anything is kept, there is nothing to compare with, so nothing is returned.
    EXPECT_FALSE(damage.compare(imgui.frame([&] { c.body(0.3f, where); })))
        << "nothing kept: draw it whole";
    damage.keep(imgui.frame([&] { c.body(0.3f, where); }));

    std::optional<ImVec4> same = damage.compare(imgui.frame([&] { c.body(0.3f, where); }));
    ASSERT_TRUE(same);
    // An unchanged frame gives an empty box (x past z) rather than nothing, which keeps "nothing
    // changed" apart from "draw it whole".
    EXPECT_GT(same->x, same->z) << "an unchanged frame has no changed part";

    std::optional<ImVec4> part = damage.compare(imgui.frame([&] { c.body(0.9f, where); }));
    if (c.whole) {
      // Structural changes must ask for a full redraw.
      EXPECT_FALSE(part);
      continue;
    }
    ASSERT_TRUE(part);
    EXPECT_LE(part->x, part->z);
    // The reported part must lie within the area the case said changes.
    EXPECT_TRUE(inside(*part, where)) << part->x << "," << part->y << " " << part->z << ","
                                      << part->w;
  }
}

TEST(FrameDamageTest, ClippingLimitsEveryCommandToThePart) {
  Headless imgui;
  ImDrawData& data = imgui.frame([] {
    ImGui::TextUnformatted("top");
    ImGui::PushClipRect(ImVec2(200, 200), ImVec2(220, 220), true);
    ImGui::TextUnformatted("elsewhere");
    ImGui::PopClipRect();
  });
  ImVec4 part(0, 0, 100, 50);
  // The part is 100 by 50 at the origin, so "elsewhere", clipped at 200–220, lies outside it.
  toolkit::clipDrawData(data, part);
  int drawn = 0;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    for (const ImDrawCmd& cmd : data.CmdLists[l]->CmdBuffer) {
      // Commands with no elements draw nothing and are not checked.
      if (cmd.ElemCount == 0) continue;
      ++drawn;
      EXPECT_TRUE(inside(cmd.ClipRect, part));
    }
  }
  // At least one command must remain, so the loop above checked something.
  EXPECT_GT(drawn, 0);
}
