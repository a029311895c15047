// The digests from Windows' own BCrypt, so the Windows build needs no OpenSSL.
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <vector>

#include "file_digest.h"
#include "read_only_file.h"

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

  bool ok() const { return hash_ != nullptr; }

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

DigestResult sha256OfFile(const std::filesystem::path& path) {
  DigestResult result;
  BcryptHash hash(BCRYPT_SHA256_ALGORITHM);
  if (!hash.ok()) {
    result.error = "cannot start SHA-256";
    return result;
  }
  result.error = readFileInPieces(
      path, [&](const unsigned char* bytes, std::size_t size) { hash.update(bytes, size); });
  if (!result.error.empty()) return result;
  result.hex = hash.finishHex();
  return result;
}

struct Md5Stream::Context {
  BcryptHash hash{BCRYPT_MD5_ALGORITHM};
};

void Md5Stream::FreeContext::operator()(Context* context) const { delete context; }

Md5Stream::Md5Stream() : context_(new Context) {}

void Md5Stream::reset() { context_->hash.start(); }

void Md5Stream::update(const void* data, std::size_t size) { context_->hash.update(data, size); }

std::string Md5Stream::finishHex() { return context_->hash.finishHex(); }
