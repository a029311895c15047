#pragma once
#include <memory>
#include <string>

#include "platform/url.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

// A label that still shows its prompt means nothing has been chosen yet.
inline constexpr const char* fileLabelPrompt = "请选择mp4文件!";
inline constexpr const char* dirLabelPrompt = "请选择输出路径!";

// A text shared between the handlers that write and read it (event thread).
using TextCell = std::shared_ptr<std::string>;

// Parses a web address; a text that does not parse ends the process.
platform::Url createURL(const std::string& text);
