// The baseline for the window benchmark: the smallest GLFW + Dear ImGui
// program, drawn the way ImGui's own examples do, except that it sleeps until
// an event comes (glfwWaitEvents) as the tool's window does. With
// SLIVENTA_FIRST_FRAME_FILE set it writes the time of its first buffer swap
// there, as the tool does.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include "toolkit/first_frame_stamp.h"

#include <chrono>
#include <cstdio>
static void T(const char* w) { fprintf(stderr, "T %s %.6f\n", w, std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()); }
int main() {
  T("main");
  if (!glfwInit()) return 1;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  GLFWwindow* window = glfwCreateWindow(800, 400, "minimal", nullptr, nullptr);
  if (!window) return 1;
  T("created");
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL2_Init();
  // Frames to draw before sleeping: the first, then two after each event
  // (ImGui settles input over a second frame).
  int frames = 1;
  bool first = true;
  while (!glfwWindowShouldClose(window)) {
    if (frames > 0) {
      glfwPollEvents();
    } else {
      glfwWaitEvents();
      frames = 2;
    }
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##content", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::Button("button", ImVec2(-1, 0));
    ImGui::End();
    ImGui::Render();
    int w = 0, h = 0;
    glfwGetFramebufferSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.96f, 0.96f, 0.97f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (first) T("before render");
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    if (first) T("rendered");
    glfwSwapBuffers(window);
    if (first) T("swapped");
    if (first) toolkit::stampFirstFrame();
    first = false;
    --frames;
  }
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwTerminate();
  return 0;
}
