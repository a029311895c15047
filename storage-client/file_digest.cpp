#include "file_digest.h"

#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string toHex(const unsigned char* bytes, unsigned int size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
  return out;
}

struct FreeContext {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

DigestResult sha256OfOpenFile(int fd, std::uint64_t size) {
  DigestResult result;
  std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    result.error = "cannot start SHA-256";
    return result;
  }
  std::vector<unsigned char> buffer(1 << 16);
  for (std::uint64_t offset = 0; offset < size;) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset));
    ssize_t got = ::pread(fd, buffer.data(), wanted, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      result.error = got < 0 ? std::strerror(errno) : "the file became shorter while it was read";
      return result;
    }
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestSize = 0;
  EVP_DigestFinal_ex(context.get(), digest, &digestSize);
  result.hex = toHex(digest, digestSize);
  return result;
}

Md5Stream::Md5Stream() : context_(EVP_MD_CTX_new()) { reset(); }

void Md5Stream::reset() { EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr); }

void Md5Stream::update(const void* data, std::size_t size) { EVP_DigestUpdate(context_.get(), data, size); }

std::string Md5Stream::finishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context_.get(), digest, &size);
  return toHex(digest, size);
}
