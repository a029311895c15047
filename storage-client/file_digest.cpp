#include "file_digest.h"

#include <openssl/evp.h>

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
using ContextHandle = std::unique_ptr<EVP_MD_CTX, FreeContext>;

ContextHandle startContext(const EVP_MD* kind) {
  ContextHandle context(EVP_MD_CTX_new());
  if (context) EVP_DigestInit_ex(context.get(), kind, nullptr);
  return context;
}

std::string finishContext(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!context || EVP_DigestFinal_ex(context, digest, &size) != 1) return {};
  return toHex(digest, size);
}

}  // namespace

struct BodyDigester::Contexts {
  ContextHandle sha256 = startContext(EVP_sha256());
  ContextHandle md5 = startContext(EVP_md5());
};

BodyDigester::BodyDigester() : contexts_(std::make_unique<Contexts>()) {}
BodyDigester::~BodyDigester() = default;

void BodyDigester::update(const void* data, std::size_t size) {
  EVP_DigestUpdate(contexts_->sha256.get(), data, size);
  EVP_DigestUpdate(contexts_->md5.get(), data, size);
}

BodyDigests BodyDigester::finish() {
  BodyDigests digests;
  digests.sha256Hex = finishContext(contexts_->sha256.get());
  digests.md5Hex = finishContext(contexts_->md5.get());
  return digests;
}
