/*
 * Implements the in-window file-open and folder dialogs on a shared base that holds the shown
 * folder, its listing, the path field's text, the selection and a notice. Every change of folder
 * goes through openFolder, which relists the folder and resets the field, the selection and the
 * notice. Each subclass's confirm turns the field into a target with typedTarget and checks it; on
 * success it calls rememberFolder and then finish, which hides the dialog. onClosed then runs the
 * stored report, or reportDismissed when there is none. The last folder of each kind is kept
 * across dialogs, under a mutex.
 */
#include "toolkit/file_dialogs.h"

#include <algorithm>
#include <mutex>

#include "platform/files.h"

#include "toolkit/chosen_file.h"
#include "toolkit/glyphs.h"
#include "toolkit/texts.h"
#include "toolkit/window.h"

namespace toolkit {
namespace {

// Only A to Z are lowered, so bytes of non-ASCII UTF-8 names compare unchanged.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

using platform::isFolder;
using platform::pathRootLength;

using platform::pathExists;

// The folder of the last choice of each kind in this run.
std::mutex lastFolderMutex;
// Read in startFolder and written in rememberFolder, both under lastFolderMutex.
std::string lastFolder[2];  // file-open, folder

std::string startFolder(bool foldersOnly) {
  {
    std::lock_guard lock(lastFolderMutex);
    const std::string& last = lastFolder[foldersOnly ? 1 : 0];
    // A remembered folder that no longer exists is skipped; the lock ends with this block, before
    // homeFolder is called.
    if (!last.empty() && isFolder(last)) return last;
  }
  std::optional<std::string> home = platform::homeFolder();
  if (home && !home->empty() && isFolder(*home)) return *home;
  return "/";
}

std::string stripTrailingSlashes(std::string path) {
  // Keeps at least one character and the whole root, so "/" stays "/" while "/a/b//" becomes
  // "/a/b".
  std::size_t keep = std::max<std::size_t>(1, pathRootLength(path));
  while (path.size() > keep && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool ExtensionFilter::matches(std::string_view fileName) const {
  // The last dot counts, so "clip.tar.MP4" yields ".mp4"; entries are compared with their dot, and
  // a name without a dot never matches.
  auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext = lowerAscii(fileName.substr(dot));
  return std::any_of(extensions_.begin(), extensions_.end(),
                     [&](const std::string& e) { return lowerAscii(e) == ext; });
}

FolderListing listFolder(const std::string& path, const ExtensionFilter* filter, bool foldersOnly) {
  FolderListing out;
  platform::FolderNames names = platform::readFolderNames(path);
  // An unreadable folder gives no entries, only the error text.
  if (!names.error.empty()) {
    out.error = names.error;
    return out;
  }
  std::vector<FolderEntry> folders, files;
  for (const std::string& name : names.names) {
    // Empty names and names starting with a dot, "." and ".." among them, are never listed.
    if (name.empty() || name[0] == '.') continue;
    bool folder = isFolder(joinPath(path, name));  // follows links, as a user expects
    // Folders are listed whatever the filter, so the user can still move through them.
    if (folder) {
      folders.push_back({name, true});
    } else if (!foldersOnly && (!filter || filter->matches(name))) {
      files.push_back({name, false});
    }
  }
  // Plain byte order of std::string, so "B" sorts before "a".
  auto byName = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  out.entries = std::move(folders);
  out.entries.insert(out.entries.end(), files.begin(), files.end());
  return out;
}

std::string parentFolder(const std::string& path) {
  std::string p = stripTrailingSlashes(path);
  std::size_t root = pathRootLength(p);
  // Traced: "/a/b/" becomes "/a/b", whose last slash gives "/a"; for "/a" the slash lies inside
  // the root, so the root "/" comes back. The parent of a root is the root itself, which goUp
  // checks for.
  auto slash = p.rfind('/');
  if (slash == std::string::npos) return "/";
  if (slash < std::max<std::size_t>(root, 1)) return p.substr(0, std::max<std::size_t>(root, 1));
  return p.substr(0, slash);
}

std::string readTypedPath(std::string text, bool driveLetters) {
  // Without drive letters the text is taken exactly as typed.
  if (!driveLetters) return text;
  // Quotes are dropped only in pairs; a lone '"' is left alone.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  std::replace(text.begin(), text.end(), '\\', '/');
  bool letter = text.size() == 2 && text[1] == ':' &&
                ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
  // Clearing bit 0x20 uppercases an ASCII letter: "d:" becomes "D:/".
  if (letter) text = std::string(1, char(text[0] & ~0x20)) + ":/";
  return text;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  // Avoids a doubled separator: "/" and "x" give "/x".
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

FileDialogBase::FileDialogBase(std::string title, bool foldersOnly, std::shared_ptr<Window> parent)
    : Dialog(std::move(parent), std::move(title)), foldersOnly_(foldersOnly) {
  const Texts& t = texts();
  // Every text the dialog shows goes through noteText before it is shown; here the fixed labels.
  for (std::string_view text : {t.up, t.cancel, t.open, t.choose, t.emptyFolder}) noteText(text);
  // filter_ is still null here, so all files are listed until setFilter relists the folder.
  openFolder(startFolder(foldersOnly_));
}

void FileDialogBase::rememberFolder(const std::string& folder) {
  std::lock_guard lock(lastFolderMutex);
  lastFolder[foldersOnly_ ? 1 : 0] = folder;
}

void FileDialogBase::openFolder(const std::string& path) {
  if (path.empty()) {
    folder_.clear();
    listing_ = {};
    for (const std::string& root : platform::listDriveRoots())
      listing_.entries.push_back({root.substr(0, root.size() - 1), true});  // "C:"
  } else {
    folder_ = stripTrailingSlashes(path);
    listing_ = listFolder(folder_, filter_, foldersOnly_);
  }
  for (const auto& e : listing_.entries) noteText(e.name);
  noteText(folder_);
  pathText_ = folder_;
  selected_.reset();
  // Any folder change replaces an older notice with the listing's error, which is empty when the
  // read succeeded.
  notice_ = listing_.error;
}

void FileDialogBase::setNotice(std::string text) {
  noteText(text);
  notice_ = std::move(text);
}

std::string FileDialogBase::entryPath(size_t index) const {
  const std::string& name = listing_.entries[index].name;
  return showsDrives() ? name + "/" : joinPath(folder_, name);
}

std::string FileDialogBase::typedTarget() const {
  const bool drives = !platform::listDriveRoots().empty();
  // In a folder dialog an empty field means the shown folder itself, so confirming with nothing
  // typed chooses it.
  std::string target = readTypedPath(pathText_.empty() && foldersOnly_ ? folder_ : pathText_, drives);
  if (target.empty()) return target;
  // A relative entry is joined to the shown folder: "sub/x.mp4" in "/home/u" becomes
  // "/home/u/sub/x.mp4". Among the drives there is no folder to join it to.
  if (pathRootLength(target) == 0) {
    if (showsDrives()) return {};
    target = joinPath(folder_, target);
  }
  return stripTrailingSlashes(target);
}

void FileDialogBase::goUp() {
  if (showsDrives()) return;
  std::string parent = parentFolder(folder_);
  // Above a drive's root: the drives, so another one can be reached.
  if (parent == folder_ && !platform::listDriveRoots().empty()) parent.clear();
  openFolder(parent);
}

void FileDialogBase::goUpSelectingFolder() {
  std::string from = folder_;
  goUp();
  for (size_t i = 0; i < listing_.entries.size(); ++i)
    if (listing_.entries[i].isFolder && stripTrailingSlashes(entryPath(i)) == from) select(i);
}

void FileDialogBase::moveSelection(int step) {
  size_t n = listing_.entries.size();
  if (n == 0) return;
  // Without a selection, a step down picks the first entry and a step up the last. Otherwise it
  // clamps instead of wrapping: with 5 entries, +1 from index 4 stays at 4.
  size_t i = !selected_ ? (step > 0 ? 0 : n - 1)
                        : size_t(std::clamp(long(*selected_) + step, 0L, long(n) - 1));
  select(i);
}

void FileDialogBase::setPathText(std::string text) {
  noteText(text);
  pathText_ = std::move(text);
  // Typing drops the selection, so confirm treats the text as typed and checks that it exists.
  selected_.reset();
}

void FileDialogBase::select(size_t index) {
  if (index >= listing_.entries.size()) return;
  selected_ = index;
  pathText_ = entryPath(index);
}

// Out-of-range indexes are ignored; a folder is entered, and a file is selected and then
// confirmed.
void FileDialogBase::activate(size_t index) {
  if (index >= listing_.entries.size()) return;
  if (listing_.entries[index].isFolder) {
    openFolder(entryPath(index));
  } else {
    select(index);
    confirm();
  }
}

// A null report leaves report_ empty, so onClosed falls back to reportDismissed.
void FileDialogBase::cancel() { finish(nullptr); }


void FileDialogBase::finish(std::function<void()> report) {
  // Only the first call counts; later confirms or cancels change nothing. report_ runs in
  // onClosed, not here.
  if (finished_) return;
  finished_ = true;
  report_ = std::move(report);
  hide();
}

FileOpenDialog::FileOpenDialog(FileOpenCallback callback, std::shared_ptr<Window> parent)
    : FileDialogBase(std::string(texts().openFile), false, std::move(parent)), callback_(std::move(callback)) {
  confirmText_ = texts().open;
}

void FileOpenDialog::setFilter(ExtensionFilter filter) {
  filterValue_ = std::move(filter);
  // filter_ points into filterValue_, owned by this dialog; the shown folder is relisted so that
  // the filter takes effect.
  filter_ = &*filterValue_;
  openFolder(folder());
}

void FileOpenDialog::confirm() {
  std::string target = typedTarget();
  if (target.empty()) return;
  // A folder named in the field is entered, not chosen.
  if (isFolder(target)) {
    openFolder(target);
    return;
  }
  // A typed path must name something; an entry that went away since it was
  // listed is the opening's error, below.
  if (!selected() && !pathExists(target)) {
    setNotice(std::string(texts().noSuchFile) + target);
    return;
  }
  auto slash = target.rfind('/');
  // Without a slash, npos + 1 wraps to 0 and the whole target is checked.
  if (filter_ && !filter_->matches(target.substr(slash + 1))) {
    setNotice(std::string(texts().notOfferedType) + target);
    return;
  }

  // Only opened goes on; notRegular and refused keep the dialog open with a notice, and missing
  // ends it with the error.
  ChosenFile opened = openChosenFile(target);
  switch (opened.outcome) {
    case ChosenFile::Outcome::opened:
      break;
    case ChosenFile::Outcome::notRegular:  // a FIFO or a device is no video
      setNotice(std::string(texts().notOfferedType) + target);
      return;
    case ChosenFile::Outcome::refused:  // there, but not for us: another can be chosen
      setNotice(std::string(texts().cannotOpen) + target + "\n" + opened.reason);
      return;
    case ChosenFile::Outcome::missing:  // gone since it was listed
      finish([cb = callback_, error = opened.error] { cb(nullptr, error); });
      return;
  }
  auto reader = std::make_shared<FileReader>(FileReader{std::move(opened.fd), target});
  // Only a file that opened successfully sets where the next file-open dialog starts.
  rememberFolder(parentFolder(target));
  finish([cb = callback_, reader] { cb(reader, std::nullopt); });
}

FolderDialog::FolderDialog(FolderCallback callback, std::shared_ptr<Window> parent)
    : FileDialogBase(std::string(texts().openFolder), true, std::move(parent)), callback_(std::move(callback)) {
  confirmText_ = texts().choose;
}

void FolderDialog::confirm() {
  std::string target = typedTarget();
  if (target.empty()) return;  // among the drives: one must be chosen
  if (!isFolder(target)) {
    setNotice(std::string(texts().notFolder) + target);
    return;
  }
  // The chosen folder itself is remembered, not its parent.
  rememberFolder(target);
  finish([cb = callback_, target] { cb(FolderLocation{target}, std::nullopt); });
}

void FileDialogBase::onClosed() {
  // Closed without a choice (cancelled, or hidden from outside): dismissed.
  if (report_) {
    // Set only by finish with a callable report, that is, by a successful or failed confirm.
    report_();
  } else {
    reportDismissed();
  }
}

// Dismissed: no reader and no error.
void FileOpenDialog::reportDismissed() { callback_(nullptr, std::nullopt); }

// Dismissed: neither a folder nor an error.
void FolderDialog::reportDismissed() { callback_(std::nullopt, std::nullopt); }

std::shared_ptr<FolderDialog> showFolderOpen(FolderCallback callback, std::shared_ptr<Window> parent) {
  auto d = std::make_shared<FolderDialog>(std::move(callback), std::move(parent));
  d->show();
  return d;
}

}  // namespace toolkit
