#pragma once

// The site secrets the tests give both the program (deploy.ini) and the maker's
// service (its --sites file), so the service can check what the resolvers compute.
namespace test_site_keys {

inline constexpr char kYoukuKey[] = "yk-test-secret";
inline constexpr char kXunleiKey[] = "xl-test-secret";
inline constexpr char kBaofengFrom[] = "0123456789abcdef";
inline constexpr char kBaofengTo[] = "fedcba9876543210";
inline constexpr char kAikechenSign[] = "akc-test-sign";
inline constexpr char kCto51Sign[] = "cto-test-sign";
inline constexpr char kCto51Key[] = "cto51fixedkey016";         // 16 characters
inline constexpr char kCto51SegmentKey[] = "lessonsegkey0016";  // 16 characters
inline constexpr char kPptvKey[] = "pptv-fresh-key";

}  // namespace test_site_keys
