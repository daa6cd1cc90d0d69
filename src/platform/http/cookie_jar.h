#pragma once

typedef void CURLSH;

namespace platform {

// The cookies one worker collects: what answers set is kept and sent again to the sites that set
// it (libcurl's own cookie rules: domain, path, expiry, secure). One thread at a time.
class CookieJar {
 public:
  CookieJar();
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  bool IsEmpty() const;
  CURLSH* share() const { return share_; }

 private:
  CURLSH* share_;
};

}  // namespace platform
