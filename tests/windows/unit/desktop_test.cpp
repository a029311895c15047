// The Windows side of the GUI layer's reach into the system: the pickers'
// paths and file reads, the settings folder, the app mode and the emoji
// fallback fonts.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>
#include <io.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/utf8_path.h"
#include "platform/win32_support.h"
#include "support.h"
#include "toolkit/app.h"
#include "toolkit/desktop_scheme.h"
#include "toolkit/desktop_settings.h"
#include "toolkit/fallback_fonts.h"
#include "toolkit/file_dialogs.h"

namespace fs = std::filesystem;
using platform::pathFromUtf8;

namespace {

// Sets an environment variable for this process and puts it back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    if (const wchar_t* old = ::_wgetenv(name)) old_ = old;
    ::_wputenv_s(name, value.c_str());
  }
  ~ScopedVariable() { ::_wputenv_s(name_, old_ ? old_->c_str() : L""); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

const wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void setAppsUseLightTheme(std::optional<DWORD> value) {
  if (value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", REG_DWORD, &*value, sizeof(DWORD));
  } else {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
  }
}

// Deletes the Personalize key when it holds nothing else; whether it did.
bool deleteEmptyPersonalizeKey() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, personalizeKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return true;
  DWORD subKeys = 0, values = 0;
  LSTATUS status =
      ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
  ::RegCloseKey(key);
  if (status != ERROR_SUCCESS || subKeys || values) return false;
  return ::RegDeleteKeyW(HKEY_CURRENT_USER, personalizeKey) == ERROR_SUCCESS;
}

// The schemes a watch reported, in order, from its own thread.
class Reports {
 public:
  void put(toolkit::DesktopScheme scheme) {
    std::lock_guard lock(mutex_);
    seen_.push_back(scheme);
    changed_.notify_all();
  }
  // Waits until the reports satisfy done; false when the deadline passes.
  bool waitUntil(const std::function<bool(const std::vector<toolkit::DesktopScheme>&)>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return done(seen_); });
  }
  bool waitForLast(toolkit::DesktopScheme scheme) {
    return waitUntil([&](const auto& seen) { return !seen.empty() && seen.back() == scheme; });
  }
  std::vector<toolkit::DesktopScheme> all() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<toolkit::DesktopScheme> seen_;
};

size_t threadsOfThisProcess() {
  platform::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  size_t n = 0;
  for (BOOL more = snapshot && ::Thread32First(snapshot.get(), &entry); more;
       more = ::Thread32Next(snapshot.get(), &entry))
    n += entry.th32OwnerProcessID == ::GetCurrentProcessId();
  return n;
}

// Polls until check holds; false when the deadline passes.
bool eventually(const std::function<bool()>& check) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!check()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

TEST(WindowsPaths, PickerPathsKeepTheirDriveAndUseForwardSlashes) {
  struct Case {
    const char* path;
    const char* parent;
  } cases[] = {
      {"C:/Users/me/视频", "C:/Users/me"}, {"C:/Users", "C:/"}, {"C:/", "C:/"}, {"C:/Users/", "C:/"}, {"/a", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(toolkit::parentFolder(c.path), c.parent) << c.path;
  EXPECT_EQ(platform::pathRootLength("C:/x"), 3u);
  EXPECT_EQ(platform::pathRootLength("d:\\x"), 3u);
  EXPECT_EQ(platform::pathRootLength("\\x"), 1u);
  EXPECT_EQ(platform::pathRootLength("x/C:/"), 0u);
  EXPECT_EQ(platform::withForwardSlashes("C:\\Users\\me"), "C:/Users/me");
  std::optional<std::string> home = platform::homeFolder();
  ASSERT_TRUE(home);
  EXPECT_EQ(home->find('\\'), std::string::npos) << *home;
  EXPECT_EQ(platform::pathRootLength(*home), 3u) << *home;
}

TEST(WindowsPaths, FoldersAreListedAndFilesReadByTheirUtf8NamesInBinaryMode) {
  std::string dir = privateTemp() + "/列表 目录";
  fs::create_directories(pathFromUtf8(dir + "/子 文件夹"));
  // CR LF and Ctrl-Z, which a text-mode read turns into fewer bytes.
  const std::string bytes = "a\r\nb\x1a" "c";
  std::ofstream(pathFromUtf8(dir + "/视频 一.mp4"), std::ios::binary) << bytes;

  toolkit::ExtensionFilter mp4({".mp4"});
  toolkit::FolderListing listing = toolkit::listFolder(dir, &mp4, false);
  EXPECT_EQ(listing.error, "");
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[0].name, "子 文件夹");
  EXPECT_TRUE(listing.entries[0].isFolder);
  EXPECT_EQ(listing.entries[1].name, "视频 一.mp4");
  EXPECT_TRUE(platform::isFolder(dir + "/子 文件夹"));
  EXPECT_FALSE(platform::isFolder(dir + "/视频 一.mp4"));

  platform::OpenedFile opened = platform::openFileForReading(dir + "/视频 一.mp4");
  ASSERT_EQ(opened.error, "");
  char buffer[64];
  int got = ::_read(opened.fd.get(), buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got > 0 ? got : 0), bytes);

  platform::OpenedFile missing = platform::openFileForReading(dir + "/无.mp4");
  EXPECT_FALSE(missing.fd);
  EXPECT_TRUE(missing.error.starts_with("open " + dir + "/无.mp4: ")) << missing.error;
}

TEST(WindowsDesktop, SettingsLiveUnderAppDataAndTheAppModeChoosesTheVariant) {
  ScopedVariable appData(L"APPDATA", L"C:\\Users\\测试\\AppData\\Roaming");
  EXPECT_EQ(toolkit::settingsBase(), fs::path(L"C:\\Users\\测试\\AppData\\Roaming"));

  // The app mode is the desktop's scheme; the layer's own settings.ini still
  // wins over it.
  for (auto [light, scheme] : {std::pair{std::optional<DWORD>(0), toolkit::DesktopScheme::Dark},
                               std::pair{std::optional<DWORD>(1), toolkit::DesktopScheme::Light},
                               std::pair{std::optional<DWORD>(), toolkit::DesktopScheme::Unknown}}) {
    setAppsUseLightTheme(light);
    Reports reports;
    toolkit::DesktopSchemeWatch watch([&](toolkit::DesktopScheme s) { reports.put(s); });
    ASSERT_TRUE(reports.waitUntil([](const auto& seen) { return !seen.empty(); }));
    EXPECT_EQ(reports.all().front(), scheme) << light.value_or(99);
  }
  EXPECT_EQ(toolkit::chooseVariant(std::nullopt, toolkit::DesktopScheme::Dark, ""), toolkit::Variant::Dark);
  fs::path own = pathFromUtf8(privateTemp() + "/settings");
  fs::create_directories(own);
  std::ofstream(own / "settings.ini") << "variant=light\n";
  EXPECT_EQ(toolkit::chooseVariant(toolkit::readVariantSetting(own), toolkit::DesktopScheme::Dark, ""),
            toolkit::Variant::Light);
  setAppsUseLightTheme(std::nullopt);
}

TEST(WindowsDesktop, TheWatchFollowsTheAppModeUntilItIsDestroyed) {
  using toolkit::DesktopScheme;
  setAppsUseLightTheme(1);
  size_t before = threadsOfThisProcess();
  Reports reports;
  {
    toolkit::DesktopSchemeWatch watch([&](DesktopScheme s) { reports.put(s); });
    ASSERT_TRUE(reports.waitForLast(DesktopScheme::Light));
    EXPECT_TRUE(eventually([&] { return threadsOfThisProcess() > before; })) << "the watch has a thread of its own";

    // Each step changes the registry and waits for the watch to report it;
    // a missing value means no preference of Windows' own.
    struct Step {
      std::function<void()> change;
      DesktopScheme expected;
      const char* what;
    } steps[] = {
        {[] { setAppsUseLightTheme(0); }, DesktopScheme::Dark, "dark"},
        {[] { setAppsUseLightTheme(1); }, DesktopScheme::Light, "light"},
        {[] { setAppsUseLightTheme(0); }, DesktopScheme::Dark, "dark again"},
        {[] { setAppsUseLightTheme(std::nullopt); }, DesktopScheme::Unknown, "the value deleted"},
        {[] { setAppsUseLightTheme(1); }, DesktopScheme::Light, "the value made anew"},
    };
    for (const Step& step : steps) {
      step.change();
      EXPECT_TRUE(reports.waitForLast(step.expected)) << step.what;
    }

    // A key that goes and comes back: the watch sees the new key's value.
    setAppsUseLightTheme(std::nullopt);
    ASSERT_TRUE(reports.waitForLast(DesktopScheme::Unknown));
    if (deleteEmptyPersonalizeKey()) {
      setAppsUseLightTheme(0);
      EXPECT_TRUE(reports.waitForLast(DesktopScheme::Dark)) << "the key made anew";
    }
  }
  // The destructor stopped and joined the thread.
  EXPECT_TRUE(eventually([&] { return threadsOfThisProcess() <= before; }));
  size_t reported = reports.all().size();
  setAppsUseLightTheme(1);
  setAppsUseLightTheme(std::nullopt);
  EXPECT_EQ(reports.all().size(), reported);
}

TEST(WindowsDesktop, AnEmojiFontIsKeptOnlyWhenItHoldsTheCharacter) {
  // A Windows folder of its own whose Segoe UI Emoji lacks U+2705 (it is the
  // CJK text font) and whose Segoe UI Symbol has it, when the build machine
  // has such a font to stand in.
  fs::path windows = pathFromUtf8(privateTemp() + "/windows");
  fs::create_directories(windows / "Fonts");
  ScopedVariable windir(L"WINDIR", windows.wstring());
  EXPECT_EQ(toolkit::findFallbackFonts(0x2705), std::vector<std::string>{});

  fs::copy_file(pathFromUtf8(CJK_FONT), windows / "Fonts" / "seguiemj.ttf");
  EXPECT_EQ(toolkit::findFallbackFonts(0x2705), std::vector<std::string>{});
  EXPECT_EQ(toolkit::findFallbackFonts(0x89C6).size(), 1u);  // 视: the CJK font has it

  if (!fs::exists(pathFromUtf8(SYMBOL_FONT))) GTEST_SKIP() << "no font with U+2705 on this machine";
  fs::copy_file(pathFromUtf8(SYMBOL_FONT), windows / "Fonts" / "seguisym.ttf");
  EXPECT_EQ(toolkit::findFallbackFonts(0x2705),
            std::vector<std::string>{platform::utf8FromPath(windows) + "\\Fonts\\seguisym.ttf"});
}
