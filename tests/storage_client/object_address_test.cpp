#include "object_address.h"

#include <gtest/gtest.h>

TEST(EncodeKeyPath, KeepsUnreservedAndSlashesEncodesTheRest) {
  struct Case {
    const char* key;
    const char* encoded;
  } cases[] = {
      {"replay/0f1e/00000000.ts", "replay/0f1e/00000000.ts"},
      {"a-b_c.d~e", "a-b_c.d~e"},
      {"sub dir/x y.ts", "sub%20dir/x%20y.ts"},
      {"\xC3\xA4.ts", "%C3%A4.ts"},
      {"a+b=c&d?e#f%g", "a%2Bb%3Dc%26d%3Fe%23f%25g"},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeKeyPath(c.key), c.encoded) << c.key;
}

TEST(ParseEndpoint, BaseUrlsAndRefusals) {
  struct Case {
    const char* endpoint;
    const char* baseUrl;  // empty: refused with an error that holds `error`
    const char* error;
  } cases[] = {
      {"s3.example.com", "https://s3.example.com", ""},
      {"s3.example.com:8443", "https://s3.example.com:8443", ""},
      {"http://127.0.0.1:9000/", "http://127.0.0.1:9000", ""},
      {"https://host:8443", "https://host:8443", ""},
      {"HTTP://127.0.0.1:9000", "http://127.0.0.1:9000", ""},
      {"HtTpS://host", "https://host", ""},
      {"http://[::1]:9000", "http://[::1]:9000", ""},
      {"http://host/base/", "http://host/base", ""},
      {"http://", "", "no host"},
      {"https://:443", "", "no host"},
      {"http://host?x=1", "", "query"},
      {"http://host/?", "", "query"},
      {"http://host#frag", "", "fragment"},
      {"host:9000@other", "", "user name or password"},
      {"http://user:secret@host", "", "user name or password"},
      {"http://user@host", "", "user name or password"},
      {"ftp://host", "", "http(s)://"},
      {"host/path", "", "host name"},
      {"http://host:99999", "", "not an address"},
      {"host name", "", "white space"},
  };
  for (const auto& c : cases) {
    EndpointResult result = parseEndpoint(c.endpoint);
    EXPECT_EQ(result.baseUrl, c.baseUrl) << c.endpoint;
    if (*c.baseUrl) {
      EXPECT_EQ(result.error, "") << c.endpoint;
    } else {
      EXPECT_NE(result.error.find(c.error), std::string::npos) << c.endpoint << ": " << result.error;
      EXPECT_EQ(result.error.find("secret"), std::string::npos) << result.error;
    }
  }
}

TEST(ObjectUrl, PathStyleOnTheEndpoint) {
  EXPECT_EQ(objectUrl("https://h", "kovrel-live", objectKey("replay/id", "sub dir/a.ts")),
            "https://h/kovrel-live/replay/id/sub%20dir/a.ts");
  EXPECT_EQ(objectKey("", "a.ts"), "a.ts");
}

TEST(ContentTypeFor, PlaylistSegmentAnythingElse) {
  EXPECT_EQ(contentTypeFor("playlist.m3u8"), "application/vnd.apple.mpegurl");
  EXPECT_EQ(contentTypeFor("00000000.ts"), "video/mp2t");
  EXPECT_EQ(contentTypeFor("A.TS"), "video/mp2t");
  EXPECT_EQ(contentTypeFor("notes.txt"), "application/octet-stream");
  EXPECT_EQ(contentTypeFor("ts"), "application/octet-stream");
}
