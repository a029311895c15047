// The file dialog on Windows: the drives above a drive's root, paths as
// Explorer copies them, and files that other programs hold.
#include <windows.h>

#include <gtest/gtest.h>
#include <io.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "loop_fixture.h"
#include "platform/utf8_path.h"
#include "platform/win32_support.h"
#include "support.h"
#include "toolkit/file_dialogs.h"
#include "toolkit/texts.h"
#include "toolkit/window.h"

using namespace toolkit;

namespace {

struct Shown {
  std::shared_ptr<FileOpenDialog> dialog;
  int calls = 0;
  std::shared_ptr<FileReader> reader;
};

// A shown file-open dialog offering .mp4 files; its callback fills `shown`.
void showMp4Dialog(EventThread& loop, const std::shared_ptr<Window>& window, Shown& shown) {
  shown.dialog = loop.call([&] {
    auto d = std::make_shared<FileOpenDialog>(
        [&shown](std::shared_ptr<FileReader> r, auto) {
          ++shown.calls;
          shown.reader = std::move(r);
        },
        window);
    d->setFilter(ExtensionFilter({".mp4"}));
    d->show();
    return d;
  });
}

std::optional<size_t> entryNamed(const FileDialogBase& d, const std::string& name) {
  const auto& entries = d.listing().entries;
  auto it = std::find_if(entries.begin(), entries.end(), [&](const FolderEntry& e) { return e.name == name; });
  if (it == entries.end()) return std::nullopt;
  return size_t(it - entries.begin());
}

}  // namespace

// Wine maps Z: to the build machine's "/".
TEST(WindowsFileDialog, UpFromADrivesRootListsTheDrivesAndOneCanBeEntered) {
  EventThread loop;
  auto window = loop.call([] { return Window::create("w"); });
  Shown shown;
  showMp4Dialog(loop, window, shown);
  FileOpenDialog& d = *shown.dialog;
  loop.call([&] {
    d.openFolder("C:/");
    d.goUp();
    EXPECT_TRUE(d.showsDrives());
    EXPECT_EQ(d.pathText(), "");
    EXPECT_TRUE(entryNamed(d, "C:"));
    std::optional<size_t> z = entryNamed(d, "Z:");
    EXPECT_TRUE(z && d.listing().entries[*z].isFolder);
    d.goUp();  // nothing above the drives
    EXPECT_TRUE(d.showsDrives());

    // Backspace in the list: up, with the drive left behind selected.
    d.openFolder("C:/");
    d.goUpSelectingFolder();
    EXPECT_TRUE(d.selected() && d.listing().entries[*d.selected()].name == "C:");
    EXPECT_EQ(d.pathText(), "C:/");

    // Into Z:, whose root holds the machine's folders.
    if (z) d.activate(*z);
    EXPECT_EQ(d.folder(), "Z:/");
    EXPECT_TRUE(entryNamed(d, "usr"));

    // Typed or pasted: a drive alone is its root; Explorer's quotes go.
    struct Typed {
      const char* text;
      const char* folder;
    } typed[] = {{"c:", "C:/"}, {"Z:", "Z:/"}, {"\"Z:\\usr\"", "Z:/usr"}, {"\"C:\\\"", "C:/"}};
    for (const Typed& t : typed) {
      d.openFolder("");
      d.setPathText(t.text);
      d.confirm();
      EXPECT_EQ(d.folder(), t.folder) << t.text;
      EXPECT_EQ(d.notice(), "") << t.text;
    }
    // A relative name among the drives names nothing.
    d.openFolder("");
    d.setPathText("usr");
    d.confirm();
    EXPECT_TRUE(d.showsDrives());
    return 0;
  });
  loop.call([] { return 0; });
  EXPECT_EQ(shown.calls, 0);
  loop.call([&] { d.cancel(); return 0; });
}

// A file another program holds without sharing is refused with the system's
// reason, and the dialog stays open; once let go, it is taken, pasted with
// Explorer's quotes and backslashes, and read byte for byte.
TEST(WindowsFileDialog, AFileHeldWithoutSharingStaysInTheDialogWithTheReason) {
  std::string dir = privateTemp() + "/拿着";
  std::filesystem::create_directories(platform::pathFromUtf8(dir));
  const std::string path = dir + "/视频 一.mp4";
  const std::string bytes = "a\r\nb\x1a" "c";
  std::ofstream(platform::pathFromUtf8(path), std::ios::binary) << bytes;
  platform::UniqueHandle held(::CreateFileW(platform::toWide(path).c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);

  EventThread loop;
  auto window = loop.call([] { return Window::create("w"); });
  Shown shown;
  showMp4Dialog(loop, window, shown);
  FileOpenDialog& d = *shown.dialog;
  std::string backslashed = path;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  std::string notice = loop.call([&] {
    d.setPathText("\"" + backslashed + "\"");
    d.confirm();
    return d.notice();
  });
  const std::string expected = std::string(texts().cannotOpen) + path + "\n";
  EXPECT_TRUE(notice.starts_with(expected) && notice.size() > expected.size()) << notice;
  loop.call([] { return 0; });
  EXPECT_EQ(shown.calls, 0);

  held.reset();
  loop.call([&] {
    d.confirm();
    return 0;
  });
  loop.call([] { return 0; });
  ASSERT_EQ(shown.calls, 1);
  ASSERT_TRUE(shown.reader);
  EXPECT_EQ(shown.reader->path, path);
  char buffer[64];
  int got = ::_read(shown.reader->fd.get(), buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got > 0 ? got : 0), bytes);
}
