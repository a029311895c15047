#pragma once

#include <cstddef>
#include <memory>
#include <string>

// The digests an upload needs, behind a small interface so that the
// library doing the work can differ between platforms.

// MD5 of a byte stream fed piece by piece.
class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(Md5Stream&&) noexcept;
  Md5Stream& operator=(Md5Stream&&) noexcept;
  void reset();
  void update(const void* data, std::size_t size);
  std::string finishHex();  // lower-case hexadecimal

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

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
  // Before the first update: leave the MD5 out (its hex stays empty).
  void skipMd5() { withMd5_ = false; }
  void update(const void* data, std::size_t size);
  BodyDigests finish();

 private:
  struct Contexts;
  std::unique_ptr<Contexts> contexts_;
  bool withMd5_ = true;
};
