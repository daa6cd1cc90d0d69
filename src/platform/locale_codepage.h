#pragma once

#include <QByteArray>
#include <QString>

// The user's locale as a locale id, the system code page it implies, and conversions between
// wide text and 8-bit text in a code page (with the losses a code page brings).
namespace platform {

inline constexpr int kLocaleSimplifiedChinese = 2052;
inline constexpr int kLocaleOther = 0;  // a locale with no id of its own here

// From the first non-empty of LC_ALL, LC_MESSAGES, LANG; C, POSIX and unset give 1033.
int UserLocaleId();
int LocaleIdFromName(const QString& localeName);
// 950 for Taiwan, Hong Kong and Macao; 936 for every other locale.
int SystemCodePage(int localeId);
int SystemCodePage();

// Characters the code page lacks become "?"; undecodable bytes read as "?".
QByteArray ToCodePage(const QString& text, int codePage);
QString FromCodePage(const QByteArray& bytes, int codePage);
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);
// The text converted to the system code page and read back as code page 936.
QString Form936(const QString& text);
// The text converted to code page 936 and back, whatever the system code page.
QString Through936(const QString& text);

// Locales that get the English window title, tray tip and speed texts.
bool IsEnglishLocale(int localeId);

}  // namespace platform
