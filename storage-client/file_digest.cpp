#include "file_digest.h"

#include <openssl/evp.h>

#include <vector>

#include "read_only_file.h"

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
  std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    result.error = "cannot start SHA-256";
    return result;
  }
  result.error = readFileInPieces(
      path, [&](const unsigned char* bytes, std::size_t size) { EVP_DigestUpdate(context.get(), bytes, size); });
  if (!result.error.empty()) return result;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context.get(), digest, &size);
  result.hex = toHex(digest, size);
  return result;
}

struct Md5Stream::Context {
  EVP_MD_CTX* evp = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(evp); }
};

void Md5Stream::FreeContext::operator()(Context* context) const { delete context; }

Md5Stream::Md5Stream() : context_(new Context) { reset(); }

void Md5Stream::reset() { EVP_DigestInit_ex(context_->evp, EVP_md5(), nullptr); }

void Md5Stream::update(const void* data, std::size_t size) { EVP_DigestUpdate(context_->evp, data, size); }

std::string Md5Stream::finishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context_->evp, digest, &size);
  return toHex(digest, size);
}
