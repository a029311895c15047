#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

struct DigestResult {
  std::string hex;    // lower-case hexadecimal digest
  std::string error;  // empty on success
};

// SHA-256 of a file's bytes, read in pieces (the file is never held whole).
DigestResult sha256OfFile(const std::filesystem::path& path);

// MD5 of a byte stream fed piece by piece.
class Md5Stream {
 public:
  Md5Stream();
  void reset();
  void update(const void* data, std::size_t size);
  std::string finishHex();

 private:
  // The digest library's state, whichever library the platform has.
  struct Context;
  struct FreeContext {
    void operator()(Context* context) const;
  };
  std::unique_ptr<Context, FreeContext> context_;
};
