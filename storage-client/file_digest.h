#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct DigestResult {
  std::string hex;    // lower-case hexadecimal digest
  std::string error;  // empty on success
};

// SHA-256 of the first `size` bytes of an open file, read in pieces from
// offset 0 (the file is never held whole); a file shorter than that fails.
DigestResult sha256OfOpenFile(int fd, std::uint64_t size);

// MD5 of a byte stream fed piece by piece.
class Md5Stream {
 public:
  Md5Stream();
  void reset();
  void update(const void* data, std::size_t size);
  std::string finishHex();

 private:
  struct FreeContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, FreeContext> context_;
};
