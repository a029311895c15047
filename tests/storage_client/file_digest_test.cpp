#include "file_digest.h"

#include <gtest/gtest.h>

#include <string>

TEST(BodyDigester, KnownDigestsWholeOrInPieces) {
  struct Case {
    std::string data;
    const char* sha256;
    const char* md5;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "900150983cd24fb0d6963f7d28e17f72"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
       "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {std::size_t{1} << 30, std::size_t{7}, std::size_t{4096}}) {
      BodyDigester digester;
      for (std::size_t at = 0; at < c.data.size(); at += piece) {
        digester.update(c.data.data() + at, std::min(piece, c.data.size() - at));
      }
      BodyDigests digests = digester.finish();
      EXPECT_EQ(digests.sha256Hex, c.sha256) << c.data.size() << " in pieces of " << piece;
      EXPECT_EQ(digests.md5Hex, c.md5) << c.data.size() << " in pieces of " << piece;
    }
  }
}
