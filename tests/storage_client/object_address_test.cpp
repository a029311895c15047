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

TEST(ObjectUrl, PathStyleOnTheEndpoint) {
  EXPECT_EQ(endpointBaseUrl("s3.example.com"), "https://s3.example.com");
  EXPECT_EQ(endpointBaseUrl("http://127.0.0.1:9000/"), "http://127.0.0.1:9000");
  EXPECT_EQ(endpointBaseUrl("https://host:8443"), "https://host:8443");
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
