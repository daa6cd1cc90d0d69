/*
 * Wraps a libcurl share handle that shares only cookies. Its lock callbacks find the jar through
 * the share's user data and take one mutex per kind of shared data.
 */
#include "platform/http/cookie_jar.h"

#include <curl/curl.h>

namespace platform {
namespace {

// locks_ holds 16 mutexes, so every curl_lock_data value stays a valid index.
static_assert(CURL_LOCK_DATA_LAST <= 16);

void Lock(CURL*, curl_lock_data data, curl_lock_access, void* jar) {
  static_cast<CookieJar*>(jar)->LockFor(data).lock();
}

void Unlock(CURL*, curl_lock_data data, void* jar) {
  static_cast<CookieJar*>(jar)->LockFor(data).unlock();
}

}  // namespace

CookieJar::CookieJar() : share_(curl_share_init()) {
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

CookieJar::~CookieJar() { curl_share_cleanup(share_); }

bool CookieJar::IsEmpty() const {
  // A throwaway easy handle attached to the share reads the shared cookie list; with no cookies
  // the list comes back null.
  CURL* probe = curl_easy_init();
  curl_easy_setopt(probe, CURLOPT_SHARE, share_);
  curl_slist* cookies = nullptr;
  curl_easy_getinfo(probe, CURLINFO_COOKIELIST, &cookies);
  const bool empty = cookies == nullptr;
  curl_slist_free_all(cookies);
  curl_easy_cleanup(probe);
  return empty;
}

}  // namespace platform
