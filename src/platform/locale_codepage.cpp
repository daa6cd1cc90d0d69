#include "platform/locale_codepage.h"

#include <iconv.h>

#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

namespace platform {
namespace {

const char* IconvName(int codePage) { return codePage == 950 ? "CP950" : "CP936"; }

// Bytes of input that one unconvertible character takes up.
using SkipLength = size_t (*)(const char* at, size_t left);

size_t SkipUtf16Character(const char* at, size_t left) {
  const auto unit = static_cast<char16_t>(static_cast<unsigned char>(at[0]) |
                                          (static_cast<unsigned char>(at[1]) << 8));
  return (QChar::isHighSurrogate(unit) && left >= 4) ? 4 : std::min<size_t>(left, 2);
}

size_t SkipByte(const char*, size_t) { return 1; }

// A conversion descriptor per thread and direction: opening one costs far more than most texts
// take to convert. Each is set back to its initial state before use.
struct Descriptors {
  std::vector<std::tuple<const char*, const char*, iconv_t>> open;
  ~Descriptors() {
    for (const auto& [to, from, cd] : open)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

iconv_t Descriptor(const char* to, const char* from) {
  thread_local Descriptors descriptors;
  for (const auto& [knownTo, knownFrom, cd] : descriptors.open)
    if (knownTo == to && knownFrom == from) {  // the names are the same literals every time
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
      return cd;
    }
  descriptors.open.emplace_back(to, from, iconv_open(to, from));
  return std::get<2>(descriptors.open.back());
}

// Runs iconv over the whole input; a character it cannot convert becomes `replacement`.
QByteArray Convert(const char* to, const char* from, const QByteArray& input,
                   const QByteArray& replacement, SkipLength skipLength) {
  iconv_t cd = Descriptor(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  QByteArray out;
  out.resize(input.size() * 2 + 16);
  char* in = const_cast<char*>(input.constData());
  size_t inLeft = static_cast<size_t>(input.size());
  size_t used = 0;
  while (inLeft > 0) {
    char* dst = out.data() + used;
    size_t outLeft = static_cast<size_t>(out.size()) - used;
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    used = static_cast<size_t>(dst - out.data());
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: a character that does not convert, or a cut-off one at the end.
    if (static_cast<size_t>(out.size()) < used + replacement.size()) out.resize(out.size() * 2);
    memcpy(out.data() + used, replacement.constData(), replacement.size());
    used += replacement.size();
    const size_t skip = skipLength(in, inLeft);
    in += skip;
    inLeft -= skip;
  }
  out.resize(static_cast<qsizetype>(used));
  return out;
}

}  // namespace

int LocaleIdFromName(const QString& localeName) {
  QString name = localeName.section('.', 0, 0).section('@', 0, 0);
  if (name.isEmpty() || name == "C" || name == "POSIX") return 1033;
  static const QHash<QString, int> ids = {
      {"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_SG", 4100}, {"zh_MO", 5124},
      {"en_US", 1033}, {"ja_JP", 1041}, {"ko_KR", 1042}, {"en_GB", 2057}, {"en_AU", 3081},
      {"en_CA", 4105}, {"en_NZ", 5129}, {"zh", 2052},    {"en", 1033},    {"ja", 1041},
      {"ko", 1042}};
  return ids.value(name, kLocaleOther);
}

int UserLocaleId() {
  // Asked for every text converted: the last name read is remembered with its id.
  thread_local QByteArray lastName;
  thread_local int lastId = 1033;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    if (lastName != value) {
      lastName = value;
      lastId = LocaleIdFromName(QString::fromLocal8Bit(value));
    }
    return lastId;
  }
  return 1033;
}

int SystemCodePage(int localeId) {
  return (localeId == 1028 || localeId == 3076 || localeId == 5124) ? 950 : 936;
}

int SystemCodePage() { return SystemCodePage(UserLocaleId()); }

namespace {

// Both code pages keep ASCII as it is, and most texts are nothing else.
bool IsAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}
bool IsAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

QByteArray ToCodePage(const QString& text, int codePage) {
  if (IsAscii(text)) return text.toLatin1();
  const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return Convert(IconvName(codePage), "UTF-16LE", utf16, "?", SkipUtf16Character);
}

QString FromCodePage(const QByteArray& bytes, int codePage) {
  if (IsAscii(bytes)) return QString::fromLatin1(bytes);
  const QByteArray utf16 = Convert("UTF-16LE", IconvName(codePage), bytes, QByteArray("?\0", 2), SkipByte);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()),
                            utf16.size() / 2);
}

QByteArray ToAnsi(const QString& text) {
  return IsAscii(text) ? text.toLatin1() : ToCodePage(text, SystemCodePage());
}

QString FromAnsi(const QByteArray& bytes) {
  return IsAscii(bytes) ? QString::fromLatin1(bytes) : FromCodePage(bytes, SystemCodePage());
}

QString Form936(const QString& text) { return FromCodePage(ToAnsi(text), 936); }

QString Through936(const QString& text) { return FromCodePage(ToCodePage(text, 936), 936); }

bool IsEnglishLocale(int localeId) {
  switch (localeId) {
    case 1033: case 1041: case 1042: case 2057: case 3081: case 4105: case 5129:
      return true;
    default:
      return false;
  }
}

}  // namespace platform
