/*
 * Declares the picker handlers: each tap handler opens a dialog on the main window, and each
 * chosen handler is that dialog's callback, which puts a picked path into the given label and
 * leaves it unchanged on an error or dismissal.
 */
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "toolkit/file_dialogs.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

void onPickFileTapped(const std::shared_ptr<toolkit::Label>& fileLabel,
                      const std::shared_ptr<toolkit::Window>& mainWindow);
void onFileChosen(const std::shared_ptr<toolkit::Label>& fileLabel,
                  std::shared_ptr<toolkit::FileReader> reader, std::optional<std::string> error);

void onPickDirTapped(const std::shared_ptr<toolkit::Label>& dirLabel,
                     const std::shared_ptr<toolkit::Window>& mainWindow);
void onDirChosen(const std::shared_ptr<toolkit::Label>& dirLabel,
                 std::optional<toolkit::FolderLocation> folder, std::optional<std::string> error);
