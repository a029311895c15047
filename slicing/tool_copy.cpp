/*
 * Writes a held program out of the executable into a new private temporary folder, then returns
 * its path with a function that removes that folder. Both public getters share writeToolCopy and
 * differ only in the constants record, which names the entry, the folder prefix and the two log
 * texts.
 */
#include "slicing/tool_copy.h"

#include <memory>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/temp_dir.h"
#include "slicing/tool_names.h"
#include "slicing/tool_resources.h"

namespace slicing {
namespace {

struct ToolConstants {
  const char* fileName;
  const char* dirPrefix;
  const char* pathLog;
  const char* cleanedLog;
};

constexpr ToolConstants ffmpegTool{ffmpegFileName, "ffmpeg", "FFmpeg path: ",
                                   "Cleaned up FFmpeg temporary files."};
constexpr ToolConstants do3rizTool{do3rizFileName, "do3riz", "do3riz path: ",
                                   "Cleaned up Do3riz temporary files."};

// The steps run in order: read the entry, make the folder, write, log. The removal function is
// built only after the write succeeds, so a caller gets either a path with a remover or an error
// with neither.
ToolCopy writeToolCopy(const ToolConstants& tool) {
  std::string entry = std::string("bin/") + tool.fileName;
  ResourceRead held = toolResources.readFile(entry);
  if (!held.error.empty()) return {"", nullptr, held.error};

  // Private (0700) and made by exclusive creation, so nobody else can swap
  // the copy between its writing and its start.
  platform::TempDirResult made = platform::makeTempDir(tool.dirPrefix);
  if (!made.error.empty()) return {"", nullptr, made.error};

  std::string toolPath = platform::joinPath(made.dir.path(), tool.fileName);
  // On a failure made.dir takes the partial copy away with it.
  std::string written = platform::writeNewFile(toolPath, held.bytes, 0755);
  if (!written.empty()) return {"", nullptr, written};

  platform::logLine(tool.pathLog + toolPath);

  // Holding the folder through a shared pointer lets every copy of the returned std::function
  // reach the same folder object.
  auto dir = std::make_shared<platform::TempDir>(std::move(made.dir));
  std::string cleanedLog = tool.cleanedLog;
  auto removeToolDir = [dir, cleanedLog] {
    dir->remove();
    platform::logLine(cleanedLog);
  };
  return {toolPath, removeToolDir, ""};
}

}  // namespace

ToolCopy getFFmpegPath() { return writeToolCopy(ffmpegTool); }

ToolCopy getDo3rizPath() { return writeToolCopy(do3rizTool); }

}  // namespace slicing
