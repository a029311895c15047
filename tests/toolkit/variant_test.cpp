// The choice of the light or dark variant.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "toolkit/app.h"

using namespace toolkit;

// The cases expect a saved setting to win outright, then a Dark or Light desktop scheme; only with
// NoPreference or Unknown does the GTK theme "Adwaita:dark" choose Dark, and with nothing known
// the result is Light.
TEST(Variant, SettingThenDesktopThenGtkThemeThenLight) {
  using D = DesktopScheme;
  constexpr auto L = Variant::Light, K = Variant::Dark;
  struct Case {
    std::optional<Variant> setting;
    DesktopScheme desktop;
    const char* gtk;
    Variant expected;
  };
  const Case cases[] = {
      {std::nullopt, D::Unknown, nullptr, L},
      {std::nullopt, D::Dark, nullptr, K},
      {std::nullopt, D::Light, "Adwaita:dark", L},
      {std::nullopt, D::NoPreference, "Adwaita:dark", K},
      {std::nullopt, D::Unknown, "Adwaita:dark", K},
      {std::nullopt, D::NoPreference, "Adwaita", L},
      {L, D::Dark, "Adwaita:dark", L},
      {K, D::Light, nullptr, K},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseVariant(c.setting, c.desktop, c.gtk), c.expected)
        << int(c.desktop) << " " << (c.gtk ? c.gtk : "-");
}

TEST(Variant, PortalValues) {
  // Portal value 0 is no preference, 1 dark, 2 light; any other value, such as 7, is read as no
  // preference.
  EXPECT_EQ(schemeFromPortalValue(0), DesktopScheme::NoPreference);
  EXPECT_EQ(schemeFromPortalValue(1), DesktopScheme::Dark);
  EXPECT_EQ(schemeFromPortalValue(2), DesktopScheme::Light);
  EXPECT_EQ(schemeFromPortalValue(7), DesktopScheme::NoPreference);
}

TEST(Variant, SettingsFileNamesOneOrNone) {
  // The process id keeps this folder apart from those of other test runs.
  auto root = std::filesystem::temp_directory_path() / ("sliventa-variant-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  struct Case {
    const char* content;
    std::optional<Variant> expected;
  };
  for (Case c : {Case{"variant=dark\n", Variant::Dark}, Case{"x=1\nvariant=light\n", Variant::Light},
                 Case{"variant=blue\n", std::nullopt}, Case{"", std::nullopt}}) {
    // Each temporary ofstream truncates and rewrites the file, closing it before it is read; an
    // unknown value or an empty file gives no setting.
    std::ofstream(root / "settings.ini") << c.content;
    EXPECT_EQ(readVariantSetting(root), c.expected) << c.content;
  }
  std::filesystem::remove_all(root);
  // With the folder gone the answer is no setting, not an error.
  EXPECT_EQ(readVariantSetting(root), std::nullopt);
}
