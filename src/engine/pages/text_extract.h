#pragma once

#include <QByteArray>
#include <QList>

// Values read out of site answers (JSON, XML or plain text alike) by the marker texts around them.
// Extractors never fail: a missing marker gives an empty result, and an empty marker is missing.
namespace engine {

// The text between the first `start` at or after position `pos` (1-based; 0 counts as 1) and the
// next `end` after it, trimmed of blanks and control characters; `pos` then points just past that
// `end`. When either marker is missing: empty, and `pos` becomes 0.
QByteArray Between(const QByteArray& text, const QByteArray& start, const QByteArray& end,
                   qsizetype& pos);
// The first match from the start.
QByteArray FirstBetween(const QByteArray& text, const QByteArray& start, const QByteArray& end);
// The first match from the start, with every "\/" turned into "/".
QByteArray BetweenSlashFixed(const QByteArray& text, const QByteArray& start, const QByteArray& end);
// Every match, in order, with every "\/" turned into "/".
QList<QByteArray> AllBetweenSlashFixed(const QByteArray& text, const QByteArray& start,
                                       const QByteArray& end);
// Every match in `section` outside its "<backup_url>" sections, then every match inside them;
// "]]>" removed.
QList<QByteArray> AllBetweenInSections(const QByteArray& section, const QByteArray& start,
                                       const QByteArray& end);
// The non-blank, trimmed items of `text` split at `separator`: item `n` (from 0), else empty.
QByteArray NthItem(const QByteArray& text, const QByteArray& separator, qsizetype n);
// The address up to and including its last "/" before any "?".
QByteArray AddressBase(const QByteArray& address);
// Everything after the first `marker` to the end of the text; empty without it.
QByteArray AfterToEnd(const QByteArray& text, const QByteArray& marker);
// The value after the first `marker` (a query key with its "=", a path step), up to the next
// delimiter of addresses and markup ("&", quotes, "<", ">", "?", "/", blanks); empty without it.
QByteArray ValueAfter(const QByteArray& text, const QByteArray& marker);
// The first RTMP host ("rtmpte://", "rtmpe://", "rtmp://", "rtmps://", "rtmpt://") with its scheme,
// up to the next "/".
QByteArray RtmpHost(const QByteArray& text);
// The JSON string value of `key`: between `"key":"` and the next double quote.
QByteArray JsonString(const QByteArray& text, const QByteArray& key);
// The text of the JSON array of `key`, between `"key":[` and the next "]".
QByteArray JsonArray(const QByteArray& text, const QByteArray& key);
// The text of the first `<name>` element, found without regard to case, a CDATA wrapper removed.
QByteArray XmlElement(const QByteArray& text, const QByteArray& name);
// The text of every "<durl>" block with its CDATA wrapper removed, blank ones left out.
QList<QByteArray> DurlList(const QByteArray& text);
// The block of segment `order`: from "<order>" + order + "</order>" to "</durl>", the CDATA value
// inside it.
QByteArray OrderedDurl(const QByteArray& text, int order);
// Every record between "<$>" and "<&>": the text after "<U>" of its first line holding "<U>".
QList<QByteArray> ResponseRecordAddresses(const QByteArray& text);
// The text after `first`, then after `second`, cut before `third`; every search ignores case.
QByteArray CaseFreeSection(const QByteArray& text, const QByteArray& first,
                           const QByteArray& second, const QByteArray& third);
// True when the text holds "error" in any case.
bool HoldsError(const QByteArray& text);

}  // namespace engine
