#pragma once

#include <array>
#include <mutex>

typedef void CURLSH;

namespace platform {

// The cookies one worker collects: what answers set is kept and sent again to the sites that set
// it (libcurl's own cookie rules: domain, path, expiry, secure). Requests on several threads may
// share it.
class CookieJar {
 public:
  CookieJar();
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  bool IsEmpty() const;
  CURLSH* share() const { return share_; }

  // The lock libcurl takes around every use of one kind of the shared data.
  std::mutex& LockFor(int data) { return locks_.at(static_cast<size_t>(data)); }

 private:
  CURLSH* share_;
  std::array<std::mutex, 16> locks_;  // more than libcurl's kinds of shared data
};

}  // namespace platform
