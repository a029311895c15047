#pragma once
// File-open and folder dialogs drawn inside the window: list and enter
// folders, go up, type or paste a path, confirm or cancel. Each kind starts
// in the folder of its last choice in this run, else in $HOME. Keys: Up and
// Down move in the list, Enter opens a folder or takes a file, Backspace goes
// up (outside the path field), Tab moves between the path field and the list,
// Escape cancels.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "toolkit/dialogs.h"

namespace toolkit {

// A chosen file, open for reading, with its location.
struct FileReader {
  platform::UniqueFd fd;
  std::string path;  // local path with "/" between components
};

// A chosen folder's location.
struct FolderLocation {
  std::string path;
};

// Offers only files whose extension (the last dot and what follows) equals
// one of the entries, compared without regard to letter case.
class ExtensionFilter {
 public:
  explicit ExtensionFilter(std::vector<std::string> extensions)
      : extensions_(std::move(extensions)) {}
  bool matches(std::string_view fileName) const;

 private:
  std::vector<std::string> extensions_;
};

// Called once on the event thread when the dialog closes: a reader and no
// error on a confirmed file, no reader and the error when it went away
// before it could be opened, neither when dismissed. A file that is there
// but cannot be opened, or is not a regular file, keeps the dialog open
// with a notice.
using FileOpenCallback =
    std::function<void(std::shared_ptr<FileReader>, std::optional<std::string> error)>;
// A folder and no error when confirmed, neither when dismissed.
using FolderCallback =
    std::function<void(std::optional<FolderLocation>, std::optional<std::string> error)>;

// One entry of a folder listing.
struct FolderEntry {
  std::string name;
  bool isFolder = false;
};

// Lists a folder: sub-folders first, then files the filter offers (all files
// without one), each group sorted by name; hidden entries left out. The error
// text when the folder cannot be read.
struct FolderListing {
  std::vector<FolderEntry> entries;
  std::string error;
};
FolderListing listFolder(const std::string& path, const ExtensionFilter* filter, bool foldersOnly);

// The folder above path ("/" stays "/").
std::string parentFolder(const std::string& path);
// A path typed or pasted into the path field as the dialog reads it, with
// "/" between components. With drive letters (Windows, where no name holds
// a double quote or a backslash): one pair of double quotes around it, as
// Explorer's "Copy as path" puts them, is dropped, backslashes become "/",
// and a drive letter with its colon alone ("D:", "d:") is that drive's root
// ("D:/").
std::string readTypedPath(std::string text, bool driveLetters);
// path and name joined with one "/".
std::string joinPath(const std::string& folder, const std::string& name);

class FileDialogBase : public Dialog {
 public:
  FileDialogBase(std::string title, bool foldersOnly, std::shared_ptr<Window> parent);

  // The folder shown and the text of the path field. Event thread. Above
  // a drive's root the dialog lists the drives ("C:", "D:", ...) as
  // folders; the folder is empty then.
  const std::string& folder() const { return folder_; }
  bool showsDrives() const { return folder_.empty(); }
  const FolderListing& listing() const { return listing_; }
  const std::string& pathText() const { return pathText_; }
  // An error shown inside the dialog (an unreadable folder, a refused path).
  const std::string& notice() const { return notice_; }
  std::optional<size_t> selected() const { return selected_; }

  // What the dialog's controls do. Event thread.
  void openFolder(const std::string& path);  // empty: the drives
  void goUp();
  void goUpSelectingFolder();          // Backspace: the folder left behind stays selected
  void setPathText(std::string text);
  void select(size_t index);           // one click on an entry
  void moveSelection(int step);        // Up and Down; the first or last entry from none
  void activate(size_t index);         // a double click on an entry
  virtual void confirm() = 0;          // the confirm button, or Enter in the path field
  void cancel();

  void drawBody(const LayoutContext& ctx) override;

 protected:
  // Ends the dialog: the callback runs after it has left the window.
  void finish(std::function<void()> report);
  void onClosed() override;
  virtual void reportDismissed() = 0;
  void setNotice(std::string text);
  // Where the next dialog of this kind starts.
  void rememberFolder(const std::string& folder);
  // The path field's text as a path to act on: read as typed, relative to
  // the folder shown, without separators at its end; empty when it names
  // nothing (an empty field, or a relative name among the drives).
  std::string typedTarget() const;

  const bool foldersOnly_;
  const ExtensionFilter* filter_ = nullptr;
  std::string confirmText_;

 private:
  std::string folder_;
  FolderListing listing_;
  std::string pathText_;
  std::string notice_;
  std::optional<size_t> selected_;
  // Where entry index leads: its path, or a drive's root.
  std::string entryPath(size_t index) const;

  std::function<void()> report_;
  bool finished_ = false;
  // Keyboard: whether the list (not the path field) has the keys, and
  // requests for the next frame.
  bool listFocused_ = false;
  bool focusPath_ = false;
  bool scrollToSelected_ = false;
  unsigned pathId_ = 0;  // the path field's ImGui id
};

class FileOpenDialog : public FileDialogBase {
 public:
  FileOpenDialog(FileOpenCallback callback, std::shared_ptr<Window> parent);
  void setFilter(ExtensionFilter filter);
  void confirm() override;

 private:
  void reportDismissed() override;
  FileOpenCallback callback_;
  std::optional<ExtensionFilter> filterValue_;
};

class FolderDialog : public FileDialogBase {
 public:
  FolderDialog(FolderCallback callback, std::shared_ptr<Window> parent);
  void confirm() override;

 private:
  void reportDismissed() override;
  FolderCallback callback_;
};

// Makes and shows a folder dialog in one call. Any thread.
std::shared_ptr<FolderDialog> showFolderOpen(FolderCallback callback, std::shared_ptr<Window> parent);

}  // namespace toolkit
