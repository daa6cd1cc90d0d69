#include "engine/transfer/container_magic.h"

#include <array>

namespace engine {
namespace {

constexpr char kQuickTimeBrand[] = "ftypqt";
constexpr std::array<const char*, 14> kMp4Brands = {
    "ftypisom", "ftypmp42",      "ftyp3gp4", "ftypMSNV", "ftyp3gp6", "ftyp3gr6", "ftyp3gs6",
    "ftyp3gp5", kQuickTimeBrand, "ftypM4A",  "ftypM4V",  "ftypmmp4", "ftypavc1", "ftypmp4"};

bool IsSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; }

// `length` bytes from `offset`, read as text up to the first zero byte, trimmed of spaces and
// control characters (a QuickTime brand is followed by "  " and a minor version such as 20 05 03).
QByteArray TextAt(const QByteArray& head, int offset, int length) {
  QByteArray text = head.mid(offset, length);
  const qsizetype zero = text.indexOf('\0');
  if (zero >= 0) text.truncate(zero);
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsSpaceOrControl(text[begin])) ++begin;
  while (end > begin && IsSpaceOrControl(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

bool IsFlv(const QByteArray& head) { return TextAt(head, 0, 3) == "FLV"; }

QByteArray Brand(const QByteArray& head) { return TextAt(head, 4, 16); }

bool IsListedBrand(const QByteArray& brand, bool withQuickTime) {
  for (const char* listed : kMp4Brands)
    if (brand == listed) return withQuickTime || brand != kQuickTimeBrand;
  return false;
}

}  // namespace

QByteArray ContainerOfHead(const QByteArray& head) {
  if (IsListedBrand(Brand(head), true)) return ".mp4";
  if (IsFlv(head)) return ".flv";
  return {};
}

bool IsResumableHead(const QByteArray& head, qint64 size) {
  return size > 1000 && (IsFlv(head) || IsListedBrand(Brand(head), false));
}

}  // namespace engine
