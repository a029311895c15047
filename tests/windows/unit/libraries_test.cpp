// The cross-built third-party libraries, where the program's own tests under
// Wine would miss a faulty build: RE2's regenerated tables (the program's
// patterns use few of their classes), libcurl's TLS (the real endpoint is
// HTTPS, the test server plain HTTP) and the window icon's PNG decoder
// (nothing reads the icon back under Wine).
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <re2/re2.h>
#include <stb/stb_image.h>

#include <cstring>
#include <vector>

namespace {

// Debian's RE2 source lacks the generated Perl-class, case-folding and
// Unicode-group tables; each case needs one of the regenerated tables.
TEST(Libraries, Re2MatchesWithTheRegeneratedTables) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {R"(segment_(\d+)\.ts)", "segment_007.ts", true},   // \d: Perl groups
      {R"(segment_(\d+)\.ts)", "segment_x.ts", false},
      {R"(\p{Han}+\.mp4)", "视频.mp4", true},               // Unicode groups
      {R"(\p{Han}+\.mp4)", "video.mp4", false},
      {R"((?i)ÄÖ\.MP4)", "äö.mp4", true},                  // case folding
      {R"((?i)ÄÖ\.MP4)", "ao.mp4", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RE2::FullMatch(c.text, c.pattern), c.matches) << c.pattern << " on " << c.text;
  }
  int number = 0;
  ASSERT_TRUE(RE2::FullMatch("segment_007.ts", R"(segment_(\d+)\.ts)", &number));
  EXPECT_EQ(number, 7);
}

TEST(Libraries, CurlUsesSchannelAndSspi) {
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_ALL), CURLE_OK);
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->version, "7.88.1");
  ASSERT_NE(info->ssl_version, nullptr);
  EXPECT_NE(std::strstr(info->ssl_version, "Schannel"), nullptr) << info->ssl_version;
  EXPECT_TRUE(info->features & CURL_VERSION_SSL);
  EXPECT_TRUE(info->features & CURL_VERSION_SSPI);
  EXPECT_TRUE(info->features & CURL_VERSION_LIBZ);
  EXPECT_TRUE(info->features & CURL_VERSION_IPV6);
  // Signing S3 requests needs AWS SigV4, and no LDAP is built in.
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, "aws:amz:us-east-1:s3"), CURLE_OK);
  curl_easy_cleanup(curl);
  for (const char* const* protocol = info->protocols; *protocol; ++protocol) {
    EXPECT_STRNE(*protocol, "ldap");
  }
  curl_global_cleanup();
}

// The toolkit decodes the window icon with stb_image.
TEST(Libraries, StbDecodesAPng) {
  // 2 by 1 RGBA: opaque red, half-transparent blue.
  const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
      0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f,
      0x8a, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
      0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00, 0x00, 0x00, 0x00, 0x49,
      0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(png, int(sizeof png), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 8),
            (std::vector<unsigned char>{0xff, 0, 0, 0xff, 0, 0, 0xff, 0x80}));
  stbi_image_free(pixels);
}

}  // namespace
