#pragma once
// Arguments that a careless command line would split, merge or change, and
// the Windows command-line text that carries each one intact.
#include <string>
#include <vector>

struct NastyArg {
  std::string arg;
  std::string quoted;  // as it stands in a Windows command line
};

inline const std::vector<NastyArg> nastyArgs = {
    {"plain", "plain"},
    {"", R"("")"},
    {"a b", R"("a b")"},
    {"tab\there", "\"tab\there\""},
    {"line\nfeed", "\"line\nfeed\""},
    {"vertical\vtab", "\"vertical\vtab\""},
    {R"(say "hi")", R"("say \"hi\"")"},
    {R"(")", R"("\"")"},
    {R"(C:\dir\)", R"(C:\dir\)"},
    {R"(C:\my dir\)", R"("C:\my dir\\")"},
    {R"(C:\my dir\\)", R"("C:\my dir\\\\")"},
    {R"(back\"quote)", R"("back\\\"quote")"},
    {R"(back\\"quote)", R"("back\\\\\"quote")"},
    {R"(a\\b c)", R"("a\\b c")"},
    {R"(\\server\share\)", R"(\\server\share\)"},
    {"视频 文件.mp4", "\"视频 文件.mp4\""},
    {"D:\\切片\\输出", "D:\\切片\\输出"},
    {"%PATH%&|<>^", "%PATH%&|<>^"},
    {"'single'", "'single'"},
    {" ", R"(" ")"},
};
