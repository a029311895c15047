/*
 * Computes SHA-256 and MD5 together with OpenSSL's EVP interface, keeping one context for each
 * inside the Contexts record hidden behind BodyDigester.
 */
#include "file_digest.h"

#include <openssl/evp.h>

#include "hex_text.h"

namespace {

struct FreeContext {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using ContextHandle = std::unique_ptr<EVP_MD_CTX, FreeContext>;

// Null when the digest cannot be started.
ContextHandle startContext(const EVP_MD* kind) {
  ContextHandle context(EVP_MD_CTX_new());
  if (context && EVP_DigestInit_ex(context.get(), kind, nullptr) != 1) context.reset();
  return context;
}

std::string finishContext(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // A null context gives an empty text rather than a dereference.
  if (!context || EVP_DigestFinal_ex(context, digest, &size) != 1) return {};
  return hexText(digest, size);
}

}  // namespace

struct BodyDigester::Contexts {
  ContextHandle sha256 = startContext(EVP_sha256());
  ContextHandle md5 = startContext(EVP_md5());
  // Once failed is set, update skips both contexts and finish returns two empty digests, so one
  // broken step fails the pair.
  bool failed = !sha256 || !md5;
};

BodyDigester::BodyDigester() : contexts_(std::make_unique<Contexts>()) {}
BodyDigester::~BodyDigester() = default;

void BodyDigester::update(const void* data, std::size_t size) {
  Contexts& c = *contexts_;
  if (c.failed) return;
  // The || skips MD5 when SHA-256 has already failed; either way the pair is then marked failed.
  c.failed = EVP_DigestUpdate(c.sha256.get(), data, size) != 1 || EVP_DigestUpdate(c.md5.get(), data, size) != 1;
}

BodyDigests BodyDigester::finish() {
  BodyDigests digests;
  if (contexts_->failed) return digests;
  digests.sha256Hex = finishContext(contexts_->sha256.get());
  digests.md5Hex = finishContext(contexts_->md5.get());
  return digests;
}
