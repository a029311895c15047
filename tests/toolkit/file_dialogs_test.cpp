// The file-open and folder dialogs' behaviour, driven through the actions
// their controls perform.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "loop_fixture.h"
#include "toolkit/file_dialogs.h"
#include "toolkit/texts.h"
#include "toolkit/window.h"

using namespace toolkit;
namespace fs = std::filesystem;

namespace {

struct TempTree {
  fs::path root;
  TempTree() {
    // The process id in the name keeps test processes running side by side out of each other's
    // trees.
    root = fs::temp_directory_path() / ("sliventa-dialog-" + std::to_string(::getpid()));
    // Whatever a previous process with the same id left behind is removed before the tree is
    // built.
    fs::remove_all(root);
    fs::create_directories(root / "sub folder");
    fs::create_directories(root / "输出 目录");
    for (const char* f : {"b.mp4", "a.MP4", "c.txt", ".hidden.mp4", "视频 一.Mp4"})
      std::ofstream(root / f) << "x";
  }
  // Runs even when an ASSERT ends the test early, so the tree never outlives the test.
  ~TempTree() { fs::remove_all(root); }
};

// Records what the file-open callback was handed. calls shows whether the callback ran exactly
// once.
struct FileResult {
  int calls = 0;
  std::shared_ptr<FileReader> reader;
  std::optional<std::string> error;
};

// Flattens a listing to names, with a "/" on folders, so one vector comparison checks both order
// and kind.
std::vector<std::string> names(const FolderListing& l) {
  std::vector<std::string> out;
  for (const auto& e : l.entries) out.push_back(e.name + (e.isFolder ? "/" : ""));
  return out;
}

// A shown file-open dialog offering .mp4 files, whose callback counts its calls.
std::shared_ptr<FileOpenDialog> showMp4Dialog(EventThread& loop, const std::shared_ptr<Window>& window,
                                              int& calls) {
  // The dialog is built and shown on the event thread. calls is captured by reference, so the
  // caller's int must outlive any callback the dialog makes.
  return loop.call([&] {
    auto d = std::make_shared<FileOpenDialog>([&calls](auto, auto) { ++calls; }, window);
    d->setFilter(ExtensionFilter({".mp4"}));
    d->show();
    return d;
  });
}

}  // namespace

TEST(FileDialogs, ListsFoldersFirstThenOfferedFilesHidingDotFiles) {
  TempTree tree;
  ExtensionFilter mp4({".mp4"});
  // With the .mp4 filter, folders come first, then matching files; the extension matches in any
  // case. c.txt is left out and .hidden.mp4 is hidden even though its extension matches.
  EXPECT_EQ(names(listFolder(tree.root, &mp4, false)),
            (std::vector<std::string>{"sub folder/", "输出 目录/", "a.MP4", "b.mp4", "视频 一.Mp4"}));
  // With no filter and true as the last argument, only the folders are listed.
  EXPECT_EQ(names(listFolder(tree.root, nullptr, true)),
            (std::vector<std::string>{"sub folder/", "输出 目录/"}));

  FolderListing missing = listFolder(tree.root / "nope", nullptr, false);
  EXPECT_TRUE(missing.entries.empty());
  // A missing folder gives no entries and an error text carrying the system's message.
  EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos);
}

TEST(FileDialogs, PathHelpers) {
  EXPECT_EQ(parentFolder("/a/b"), "/a");
  // A trailing slash is ignored, and the root is its own parent.
  EXPECT_EQ(parentFolder("/a/b/"), "/a");
  EXPECT_EQ(parentFolder("/a"), "/");
  EXPECT_EQ(parentFolder("/"), "/");
  EXPECT_EQ(joinPath("/a", "b"), "/a/b");
  // Joining onto the root does not double the slash.
  EXPECT_EQ(joinPath("/", "b"), "/b");
}

// Paths as Windows users give them; elsewhere a typed path is taken as it
// is, quotes and backslashes being part of names there.
TEST(FileDialogs, TypedPathsAreReadAsTheSystemGivesThem) {
  // Each case gives the typed text, its reading as a Windows path and its reading as a POSIX path.
  struct Case {
    const char* typed;
    const char* windows;
    const char* posix;
  } cases[] = {
      {R"("C:\Users\me\视频 一.mp4")", "C:/Users/me/视频 一.mp4", R"("C:\Users\me\视频 一.mp4")"},
      {R"(D:\clips\)", "D:/clips/", R"(D:\clips\)"},
      {"D:", "D:/", "D:"},
      {"d:", "D:/", "d:"},
      {R"("E:")", "E:/", R"("E:")"},
      {"D:clip.mp4", "D:clip.mp4", "D:clip.mp4"},  // not a drive alone
      {"1:", "1:", "1:"},
      {R"(")", R"(")", R"(")"},  // a lone quote is no pair
      {R"(""a.mp4)", R"(""a.mp4)", R"(""a.mp4)"},
      {"/home/me/\"x\".mp4", "/home/me/\"x\".mp4", "/home/me/\"x\".mp4"},
      {"", "", ""},
  };
  // The flag chooses the reading, so both readings are checked on whatever system runs the test.
  // The Windows reading drops one surrounding pair of quotes, turns backslashes into slashes, and
  // completes a bare drive letter to an upper-case "X:/".
  for (const Case& c : cases) {
    EXPECT_EQ(readTypedPath(c.typed, true), c.windows) << c.typed;
    EXPECT_EQ(readTypedPath(c.typed, false), c.posix) << c.typed;
  }
}

TEST(FileDialogs, FileOpenHandsOverAReaderAnErrorOrNothing) {
  TempTree tree;
  EventThread loop;
  auto window = loop.call([] { return Window::create("w"); });

  // Shows a filtered dialog, applies act to it, then runs one more empty task. That lets the
  // queued close and callback finish before the result is checked.
  auto open = [&](auto act) {
    auto result = std::make_shared<FileResult>();
    auto dialog = loop.call([&] {
      auto d = std::make_shared<FileOpenDialog>(
          [result](std::shared_ptr<FileReader> r, std::optional<std::string> e) {
            ++result->calls;
            result->reader = std::move(r);
            result->error = std::move(e);
          },
          window);
      d->setFilter(ExtensionFilter({".mp4"}));
      d->show();
      return d;
    });
    loop.call([&] { act(*dialog); return 0; });
    loop.call([&] { return 0; });  // the close and its callback have run
    // Whatever the outcome (a file, an error or a cancel), the dialog is removed from its window
    // afterwards.
    EXPECT_TRUE(loop.call([&] { return window->dialogs().empty(); }));
    return result;
  };

  // An upper-case extension is offered, and its path comes back exactly.
  auto chosen = open([&](FileOpenDialog& d) {
    d.openFolder(tree.root);
    auto& entries = d.listing().entries;
    // The index is found by name, so the test does not depend on where the entry sorts.
    auto it = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.name == "视频 一.Mp4"; });
    d.activate(size_t(it - entries.begin()));
  });
  ASSERT_EQ(chosen->calls, 1);
  ASSERT_TRUE(chosen->reader);
  EXPECT_FALSE(chosen->error);
  // The path comes back exactly as it is on disk, with the upper-case extension and the non-ASCII
  // name unchanged, along with an open descriptor.
  EXPECT_EQ(chosen->reader->path, (tree.root / "视频 一.Mp4").string());
  EXPECT_TRUE(chosen->reader->fd);

  // A file that went away before confirming gives the error of opening it.
  auto gone = open([&](FileOpenDialog& d) {
    d.openFolder(tree.root);
    // Index 2 because the two folders sort first.
    d.select(2);  // a.MP4
    // The file is removed after it is selected but before confirming, so the failure only shows up
    // when the file is opened.
    fs::remove(tree.root / "a.MP4");
    d.confirm();
  });
  ASSERT_EQ(gone->calls, 1);
  EXPECT_FALSE(gone->reader);
  ASSERT_TRUE(gone->error);
  // The error reads "open <path>: " followed by the system's message for the failed open.
  EXPECT_EQ(*gone->error, "open " + (tree.root / "a.MP4").string() + ": No such file or directory");

  // Cancelling still calls back exactly once, with neither a reader nor an error.
  auto dismissed = open([&](FileOpenDialog& d) { d.cancel(); });
  EXPECT_EQ(dismissed->calls, 1);
  EXPECT_FALSE(dismissed->reader);
  EXPECT_FALSE(dismissed->error);
}

TEST(FileDialogs, TypedPathsEnterFoldersAndRefuseOtherTypes) {
  TempTree tree;
  EventThread loop;
  auto window = loop.call([] { return Window::create("w"); });
  int calls = 0;
  auto d = showMp4Dialog(loop, window, calls);
  loop.call([&] {
    // A typed folder path with a trailing slash enters that folder instead of being handed over as
    // a choice.
    d->setPathText((tree.root / "sub folder").string() + "/");
    d->confirm();
    EXPECT_EQ(d->folder(), (tree.root / "sub folder").string());
    d->setPathText((tree.root / "c.txt").string());
    // A file of a type not offered is refused with a notice naming it, and the dialog stays open.
    d->confirm();
    EXPECT_NE(d->notice().find("c.txt"), std::string::npos);
    d->goUp();
    EXPECT_EQ(d->folder(), tree.root.string());
    // Opening a path that is a file as a folder leaves the folder as it was and sets a notice.
    d->openFolder((tree.root / "b.mp4").string());  // not a folder
    EXPECT_FALSE(d->notice().empty());
    return 0;
  });
  loop.call([&] { return 0; });
  EXPECT_EQ(calls, 0);
  // The callback never ran, and the dialog is still registered with the window.
  EXPECT_EQ(loop.call([&] { return window->dialogs().size(); }), 1u);
}

TEST(FileDialogs, FolderDialogHandsOverTheChosenFolder) {
  TempTree tree;
  EventThread loop;
  auto window = loop.call([] { return Window::create("w"); });
  std::vector<std::optional<FolderLocation>> results;
  auto show = [&] {
    return loop.call([&] {
      return showFolderOpen([&](std::optional<FolderLocation> f, std::optional<std::string> e) {
        // A folder result never comes with an error, whether a folder was chosen or not.
        EXPECT_FALSE(e);
        results.push_back(f);
      }, window);
    });
  };
  auto d = show();
  loop.call([&] {
    d->openFolder(tree.root);
    // Folders sort first, so index 1 is "输出 目录"; activating a folder enters it.
    d->activate(1);  // into "输出 目录"
    // Confirming with nothing selected hands over the folder being shown.
    d->confirm();
    return 0;
  });
  d = show();
  loop.call([&] { d->cancel(); return 0; });
  // Lets the queued close and callback of the cancelled dialog run before results are read.
  loop.call([] { return 0; });
  ASSERT_EQ(results.size(), 2u);
  ASSERT_TRUE(results[0]);
  EXPECT_EQ(results[0]->path, (tree.root / "输出 目录").string());
  // A cancelled folder dialog hands over an empty optional.
  EXPECT_FALSE(results[1]);
}

TEST(FileDialogs, KeysMoveInTheListAndATypedPathMustExist) {
  TempTree tree;
  EventThread loop;
  auto window = loop.call([] { return Window::create("w"); });
  int calls = 0;
  auto d = showMp4Dialog(loop, window, calls);
  loop.call([&] {
    d->openFolder(tree.root);
    // sub folder/, 输出 目录/, a.MP4, b.mp4, 视频 一.Mp4
    struct Step {
      int move;
      size_t selected;
    } steps[] = {{1, 0}, {1, 1}, {1, 2}, {-1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 4}, {-1, 3}};
    for (const Step& s : steps) {
      d->moveSelection(s.move);
      EXPECT_EQ(d->selected(), s.selected);
      // The path field follows the selection, showing the folder joined with the selected entry's
      // name.
      EXPECT_EQ(d->pathText(), joinPath(tree.root, d->listing().entries[s.selected].name));
    }

    // Backspace goes up and leaves the folder it came from selected.
    d->activate(1);
    EXPECT_EQ(d->folder(), (tree.root / "输出 目录").string());
    d->goUpSelectingFolder();
    EXPECT_EQ(d->folder(), tree.root.string());
    // Going up selects the folder just left, "输出 目录" at index 1.
    EXPECT_EQ(d->selected(), 1u);

    // A typed path that names nothing stays in the dialog with a notice.
    std::string missing = (tree.root / "missing.mp4").string();
    d->setPathText(missing);
    d->confirm();
    // The notice is the localized prefix followed by the typed path.
    EXPECT_EQ(d->notice(), std::string(texts().noSuchFile) + missing);
    return 0;
  });
  loop.call([&] { return 0; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(loop.call([&] { return window->dialogs().size(); }), 1u);
  // Closes the dialog before the window and the loop go out of scope.
  loop.call([&] { d->cancel(); return 0; });
}

TEST(FileDialogs, EachKindStartsInTheFolderOfItsLastChoice) {
  TempTree tree;
  EventThread loop;
  auto window = loop.call([] { return Window::create("w"); });
  auto fileDialog = [&] {
    // Each dialog is only constructed here, so folder() shows the folder a new dialog of that kind
    // starts in.
    return loop.call([&] { return std::make_shared<FileOpenDialog>([](auto, auto) {}, window); });
  };
  auto folderDialog = [&] {
    return loop.call([&] { return std::make_shared<FolderDialog>([](auto, auto) {}, window); });
  };
  fs::create_directories(tree.root / "sub folder" / "inner");
  std::ofstream(tree.root / "sub folder" / "c.mp4") << "x";
  auto f = fileDialog();
  auto g = folderDialog();
  loop.call([&] {
    f->show();
    f->setPathText((tree.root / "sub folder" / "c.mp4").string());
    // A confirmed file path leaves its parent folder as where the next file dialog starts.
    f->confirm();
    g->show();
    g->setPathText((tree.root / "sub folder" / "inner").string());
    // A confirmed folder is itself where the next folder dialog starts, kept apart from the file
    // dialogs' folder.
    g->confirm();
    return 0;
  });
  loop.call([] { return 0; });
  EXPECT_EQ(fileDialog()->folder(), (tree.root / "sub folder").string());
  EXPECT_EQ(folderDialog()->folder(), (tree.root / "sub folder" / "inner").string());

  // A remembered folder that went away: $HOME again.
  fs::remove_all(tree.root / "sub folder");
  const char* home = std::getenv("HOME");
  ASSERT_TRUE(home);
  // When the remembered folder no longer exists, a new dialog starts in $HOME, lexically
  // normalized.
  EXPECT_EQ(fileDialog()->folder(), fs::path(home).lexically_normal().string());
}

// What is not a regular file, or cannot be opened, is refused with a notice
// at once and the dialog stays open, whether picked from the list or typed.
// A FIFO would hold open() until a writer came, and the window with it.
TEST(FileDialogs, RefusesWhatIsNoRegularFileOrCannotBeOpened) {
  TempTree tree;
  const fs::path root = tree.root;
  // The FIFO is named .mp4 so it passes the extension filter, leaving only the file-type check to
  // refuse it.
  ASSERT_EQ(::mkfifo((root / "camera feed.mp4").c_str(), 0644), 0);
  // A symlink to /dev/null, a character device that ends in .mp4.
  fs::create_symlink("/dev/null", root / "null device.mp4");
  // A socket cannot be opened, not even by root.
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = (root / "socket.mp4").string();
  // sun_path has a fixed size, so the path length is checked before strcpy writes into it.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, socketPath.c_str());
  // bind creates the socket file in the tree.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  std::ofstream(root / "locked.mp4") << "x";
  // With no permission bits, opening the file is denied to any user other than root.
  fs::permissions(root / "locked.mp4", fs::perms::none);

  const std::string notOffered = std::string(texts().notOfferedType);
  const std::string cannotOpen = std::string(texts().cannotOpen);
  struct Case {
    const char* name;
    // The expected notice is noticeBefore, then the path, then noticeAfter. The FIFO and the
    // device are refused by type; the socket and the locked file get the message from their failed
    // open.
    std::string noticeBefore, noticeAfter;  // around the path
    bool refusedToRoot;
  } cases[] = {
      {"camera feed.mp4", notOffered, "", true},
      {"null device.mp4", notOffered, "", true},
      {"socket.mp4", cannotOpen, "\nNo such device or address", true},
      // Permission bits refuse no one when the tests run as root.
      {"locked.mp4", cannotOpen, "\nPermission denied", false},
  };
  EventThread loop;
  auto window = loop.call([] { return Window::create("w"); });
  int calls = 0;
  auto d = showMp4Dialog(loop, window, calls);
  for (const Case& c : cases) {
    // Root gets past permission bits, so the locked file is skipped when the effective uid is 0.
    if (!c.refusedToRoot && ::geteuid() == 0) {
      std::printf("not tried as root, whom permission bits refuse nothing: %s\n", c.name);
      continue;
    }
    const std::string path = (root / c.name).string();
    // Each case is tried both picked from the list and typed into the path field.
    for (bool typed : {false, true}) {
      std::string notice = loop.call([&] {
        // The folder is read again before each try, so the list holds the current entries.
        d->openFolder(root.string());
        if (typed) {
          d->setPathText(path);
        } else {
          auto& entries = d->listing().entries;
          auto it = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.name == c.name; });
          EXPECT_NE(it, entries.end()) << c.name;
          d->select(size_t(it - entries.begin()));
        }
        d->confirm();
        return d->notice();
      });
      EXPECT_EQ(notice, c.noticeBefore + path + c.noticeAfter) << (typed ? "typed " : "picked ") << c.name;
    }
  }
  loop.call([&] { return 0; });
  // No case reached the callback, and the dialog is still open in the window.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(loop.call([&] { return window->dialogs().size(); }), 1u);
  loop.call([&] { d->cancel(); return 0; });
  ::close(sock);
}

// Run once as the environment gives it and once more with LC_ALL=zh_CN.UTF-8
// (tests/CMakeLists.txt): the notices speak the language of the dialog.
TEST(FileDialogs, NoticesAreInTheUsersLanguage) {
  TempTree tree;
  EventThread loop;
  auto window = loop.call([] { return Window::create("w"); });
  // The expected notice depends on the language the dialog speaks in this run.
  const bool chinese = userLanguage() == Language::Chinese;
  const fs::path root = tree.root;
  struct Case {
    bool folderDialog;
    fs::path typed;
    const char *english, *chinese;
  };
  const Case cases[] = {
      {false, root / "missing.mp4", "No such file: ", "文件不存在："},
      {false, root / "c.txt", "Not a file of the offered type: ", "不是所提供类型的文件："},
      {true, root / "b.mp4", "Not a folder: ", "不是文件夹："},
      {true, root / "无 此目录", "Not a folder: ", "不是文件夹："},
  };
  for (const Case& c : cases) {
    std::string notice = loop.call([&] {
      // Both dialog kinds are driven through their common base, since only path typing, confirming
      // and the notice are needed.
      std::shared_ptr<FileDialogBase> d;
      if (c.folderDialog) {
        d = std::make_shared<FolderDialog>([](auto, auto) {}, window);
      } else {
        auto f = std::make_shared<FileOpenDialog>([](auto, auto) {}, window);
        f->setFilter(ExtensionFilter({".mp4"}));
        d = f;
      }
      d->show();
      d->setPathText(c.typed.string());
      d->confirm();
      std::string shown = d->notice();
      // Each dialog is cancelled after its notice is read, so the window is empty at the end.
      d->cancel();
      return shown;
    });
    // A file typed into the folder dialog and a folder that does not exist both read "Not a
    // folder".
    EXPECT_EQ(notice, (chinese ? c.chinese : c.english) + c.typed.string());
  }
  loop.call([] { return 0; });
  EXPECT_TRUE(loop.call([&] { return window->dialogs().empty(); }));
}
