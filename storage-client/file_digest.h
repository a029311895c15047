#pragma once

#include <cstddef>
#include <memory>
#include <string>

// The digests an upload needs, behind a small interface so that the
// library doing the work can differ between platforms.

struct BodyDigests {
  std::string sha256Hex;  // lower-case hexadecimal
  std::string md5Hex;
};

// SHA-256 (for the request signature) and MD5 (to check the ETag) of one
// byte stream, fed once: each piece is hashed twice while it is in cache.
class BodyDigester {
 public:
  BodyDigester();
  ~BodyDigester();
  BodyDigester(const BodyDigester&) = delete;
  BodyDigester& operator=(const BodyDigester&) = delete;
  void update(const void* data, std::size_t size);
  // Once, after the last update. A digest that could not be computed is
  // empty.
  BodyDigests finish();

 private:
  struct Contexts;
  std::unique_ptr<Contexts> contexts_;
};
