// The digests from Windows' own BCrypt, so the Windows build needs no OpenSSL.
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <utility>
#include <vector>

#include "file_digest.h"

namespace {

std::string toHex(const unsigned char* bytes, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
  return out;
}

// One running hash; BCrypt keeps its state in the hash object.
class BcryptHash {
 public:
  explicit BcryptHash(LPCWSTR algorithmId) {
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&algorithm_, algorithmId, nullptr, 0))) algorithm_ = nullptr;
    start();
  }
  BcryptHash(const BcryptHash&) = delete;
  BcryptHash& operator=(const BcryptHash&) = delete;
  ~BcryptHash() {
    if (hash_) ::BCryptDestroyHash(hash_);
    if (algorithm_) ::BCryptCloseAlgorithmProvider(algorithm_, 0);
  }

  void start() {
    if (hash_) ::BCryptDestroyHash(std::exchange(hash_, nullptr));
    if (algorithm_ && !BCRYPT_SUCCESS(::BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0))) {
      hash_ = nullptr;
    }
  }

  void update(const void* data, std::size_t size) {
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    while (hash_ && size > 0) {
      ULONG piece = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
      ::BCryptHashData(hash_, bytes, piece, 0);
      bytes += piece;
      size -= piece;
    }
  }

  // The digest in hexadecimal; the hash starts over afterwards.
  std::string finishHex() {
    DWORD size = 0;
    ULONG got = 0;
    if (!hash_ || !BCRYPT_SUCCESS(::BCryptGetProperty(algorithm_, BCRYPT_HASH_LENGTH,
                                                      reinterpret_cast<PUCHAR>(&size), sizeof size, &got, 0))) {
      return "";
    }
    std::vector<unsigned char> digest(size);
    ::BCryptFinishHash(hash_, digest.data(), size, 0);
    start();
    return toHex(digest.data(), digest.size());
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace

struct BodyDigester::Contexts {
  BcryptHash sha256{BCRYPT_SHA256_ALGORITHM};
  BcryptHash md5{BCRYPT_MD5_ALGORITHM};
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
