/*
 * Ties libcurl's handles and returned strings to unique_ptr deleters, so each is released by its
 * matching libcurl call when its owner goes away.
 */
#pragma once

#include <curl/curl.h>

#include <memory>

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
// Strings that libcurl hands out, such as URL parts, go back through curl_free.
struct UrlPartFree {
  void operator()(char* part) const { curl_free(part); }
};
struct SlistCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;
using HeaderList = std::unique_ptr<curl_slist, SlistCleanup>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;
using UrlPart = std::unique_ptr<char, UrlPartFree>;

// libcurl's process-wide set-up, for the life of main.
class CurlGlobal {
 public:
  // Cleanup runs only after a successful init, and copying is deleted so it cannot run twice. ok()
  // reports whether set-up worked.
  CurlGlobal() : ok_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlGlobal() {
    if (ok_) curl_global_cleanup();
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};
