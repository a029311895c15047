// The digests from Windows' own BCrypt, so the Windows build needs no OpenSSL.
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <vector>

#include "file_digest.h"
#include "hex_text.h"

namespace {

// Opening a provider is costly and one serves every thread, so each is
// opened once for the process. Null when it cannot be opened.
BCRYPT_ALG_HANDLE openProvider(LPCWSTR algorithmId) {
  BCRYPT_ALG_HANDLE provider = nullptr;
  if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&provider, algorithmId, nullptr, 0))) return nullptr;
  return provider;
}

BCRYPT_ALG_HANDLE sha256Provider() {
  static const BCRYPT_ALG_HANDLE provider = openProvider(BCRYPT_SHA256_ALGORITHM);
  return provider;
}

BCRYPT_ALG_HANDLE md5Provider() {
  static const BCRYPT_ALG_HANDLE provider = openProvider(BCRYPT_MD5_ALGORITHM);
  return provider;
}

// One hash, fed once and finished once; any failure leaves it empty.
class BcryptHash {
 public:
  explicit BcryptHash(BCRYPT_ALG_HANDLE provider) : provider_(provider) {
    if (provider_ && !BCRYPT_SUCCESS(::BCryptCreateHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0)))
      hash_ = nullptr;
  }
  BcryptHash(const BcryptHash&) = delete;
  BcryptHash& operator=(const BcryptHash&) = delete;
  ~BcryptHash() {
    if (hash_) ::BCryptDestroyHash(hash_);
  }

  void update(const void* data, std::size_t size) {
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    while (hash_ && size > 0) {
      ULONG piece = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
      if (!BCRYPT_SUCCESS(::BCryptHashData(hash_, bytes, piece, 0))) failed_ = true;
      bytes += piece;
      size -= piece;
    }
  }

  // The digest in hexadecimal; empty when any step failed.
  std::string finishHex() {
    DWORD size = 0;
    ULONG got = 0;
    if (!hash_ || failed_ ||
        !BCRYPT_SUCCESS(::BCryptGetProperty(provider_, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&size),
                                            sizeof size, &got, 0))) {
      return "";
    }
    std::vector<unsigned char> digest(size);
    if (!BCRYPT_SUCCESS(::BCryptFinishHash(hash_, digest.data(), size, 0))) return "";
    return hexText(digest.data(), digest.size());
  }

 private:
  BCRYPT_ALG_HANDLE provider_;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
  bool failed_ = false;
};

}  // namespace

struct BodyDigester::Contexts {
  BcryptHash sha256{sha256Provider()};
  BcryptHash md5{md5Provider()};
};

BodyDigester::BodyDigester() : contexts_(std::make_unique<Contexts>()) {}
BodyDigester::~BodyDigester() = default;

void BodyDigester::update(const void* data, std::size_t size) {
  contexts_->sha256.update(data, size);
  contexts_->md5.update(data, size);
}

BodyDigests BodyDigester::finish() {
  BodyDigests digests;
  digests.sha256Hex = contexts_->sha256.finishHex();
  digests.md5Hex = contexts_->md5.finishHex();
  return digests;
}
