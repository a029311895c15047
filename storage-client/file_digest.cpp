#include "file_digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/unique_fd.h"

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

DigestResult sha256OfFile(const std::filesystem::path& path) {
  DigestResult result;
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    result.error = path.string() + ": " + std::strerror(errno);
    return result;
  }
  std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    result.error = "cannot start SHA-256";
    return result;
  }
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = path.string() + ": " + std::strerror(errno);
      return result;
    }
    if (got == 0) break;
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context.get(), digest, &size);
  result.hex = toHex(digest, size);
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
