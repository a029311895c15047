/*
 * Handles the two picker buttons: each tap opens a toolkit dialog over the main window, and the
 * dialog's callback writes the chosen file or folder path into its label, which onSliceTapped
 * later reads as the choice. An error or a dismissal leaves the label as it was, keeping its
 * prompt or the earlier pick.
 */
#include "app/pickers.h"

#include "platform/log.h"

void onPickFileTapped(const std::shared_ptr<toolkit::Label>& fileLabel,
                      const std::shared_ptr<toolkit::Window>& mainWindow) {
  auto dialog = std::make_shared<toolkit::FileOpenDialog>(
      [fileLabel](std::shared_ptr<toolkit::FileReader> reader, std::optional<std::string> error) {
        onFileChosen(fileLabel, std::move(reader), std::move(error));
      },
      mainWindow);
  // Narrows the listing to .mp4 names; onFileChosen does not check the extension again.
  dialog->setFilter(toolkit::ExtensionFilter({".mp4"}));
  dialog->show();
}

void onFileChosen(const std::shared_ptr<toolkit::Label>& fileLabel,
                  std::shared_ptr<toolkit::FileReader> reader, std::optional<std::string> error) {
  if (error) {
    platform::logLine("Error opening file: " + *error);
    return;
  }
  if (!reader) return;  // dismissed
  const std::string path = reader->path;
  platform::logLine("Opened file: " + path);
  fileLabel->setText(path);
}

void onPickDirTapped(const std::shared_ptr<toolkit::Label>& dirLabel,
                     const std::shared_ptr<toolkit::Window>& mainWindow) {
  toolkit::showFolderOpen(
      [dirLabel](std::optional<toolkit::FolderLocation> folder, std::optional<std::string> error) {
        onDirChosen(dirLabel, std::move(folder), std::move(error));
      },
      mainWindow);
}

void onDirChosen(const std::shared_ptr<toolkit::Label>& dirLabel,
                 std::optional<toolkit::FolderLocation> folder, std::optional<std::string> error) {
  // A folder error is dropped without a log line, unlike a file error.
  if (error) return;
  if (!folder) return;  // dismissed
  platform::logLine("Selected folder: " + folder->path);
  dirLabel->setText(folder->path);
}
