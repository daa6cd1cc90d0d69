/*
 * Pulls values out of site answers by searching for the literal marker texts around them, without
 * parsing JSON or XML. Between is the core: it keeps a 1-based cursor that callers loop on, and
 * the first-match, every-match, slash-fixing and section variants are built over it. Other helpers
 * cut by case-free markers, separators, CDATA wrappers or address shapes, and most results pass
 * through TrimControls.
 */
#include "engine/pages/text_extract.h"

namespace engine {
namespace {

// Blanks and control characters, as the sites' values are trimmed.
QByteArray TrimControls(const QByteArray& text) {
  // Every byte at or below the space counts as blank, and the unsigned cast keeps bytes from 0x80
  // up, so "\t ab\r\n" gives "ab". All-blank input gives empty.
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && static_cast<unsigned char>(text[from]) <= ' ') ++from;
  while (to > from && static_cast<unsigned char>(text[to - 1]) <= ' ') --to;
  return text.mid(from, to - from);
}

QByteArray SlashFixed(QByteArray text) { return text.replace("\\/", "/"); }

QByteArray WithoutCdata(const QByteArray& text) {
  const QByteArray trimmed = TrimControls(text);
  // Only the all-upper or all-lower opener is recognised; any other text comes back trimmed as it
  // is.
  if (!trimmed.startsWith("<![CDATA[") && !trimmed.startsWith("<![cdata[")) return trimmed;
  const qsizetype close = trimmed.lastIndexOf("]]>");
  // Nine is the opener's length. Without a "]]>" after it the value runs to the end;
  // "<![CDATA[x]]>" has its close at 10 and gives "x".
  return TrimControls(trimmed.mid(9, close < 9 ? -1 : close - 9));
}

QList<QByteArray> AllBetween(const QByteArray& text, const QByteArray& start, const QByteArray& end) {
  QList<QByteArray> found;
  // Between sets pos to 0 on the first miss, which ends the loop, so empty markers yield an empty
  // list. Empty matches are kept.
  qsizetype pos = 1;
  for (;;) {
    QByteArray value = Between(text, start, end, pos);
    if (pos == 0) break;
    found << value;
  }
  return found;
}

}  // namespace

QByteArray Between(const QByteArray& text, const QByteArray& start, const QByteArray& end,
                   qsizetype& pos) {
  // An empty marker is found nowhere, so a loop over every match always ends.
  if (start.isEmpty() || end.isEmpty()) {
    pos = 0;
    return {};
  }
  // Turns the 1-based cursor into a 0-based index; a cursor of 0 reads as the start.
  const qsizetype from = std::max<qsizetype>(pos, 1) - 1;
  const qsizetype open = from <= text.size() ? text.indexOf(start, from) : -1;
  const qsizetype valueFrom = open < 0 ? -1 : open + start.size();
  const qsizetype close = valueFrom < 0 ? -1 : text.indexOf(end, valueFrom);
  if (close < 0) {
    pos = 0;
    return {};
  }
  // Stored 1-based: for "a[x]b" with "[" and "]" the close is at index 3, so pos becomes 5, which
  // is index 4, the "b".
  pos = close + end.size() + 1;
  return TrimControls(text.mid(valueFrom, close - valueFrom));
}

QByteArray FirstBetween(const QByteArray& text, const QByteArray& start, const QByteArray& end) {
  qsizetype pos = 1;
  return Between(text, start, end, pos);
}

QByteArray BetweenSlashFixed(const QByteArray& text, const QByteArray& start, const QByteArray& end) {
  return SlashFixed(FirstBetween(text, start, end));
}

QList<QByteArray> AllBetweenSlashFixed(const QByteArray& text, const QByteArray& start,
                                       const QByteArray& end) {
  QList<QByteArray> found = AllBetween(text, start, end);
  for (QByteArray& value : found) value = SlashFixed(value);
  return found;
}

QList<QByteArray> AllBetweenInSections(const QByteArray& section, const QByteArray& start,
                                       const QByteArray& end) {
  static const QByteArray kOpen = "<backup_url>";
  static const QByteArray kClose = "</backup_url>";
  // The main list first, without its backup sections, then what those hold.
  QByteArray main = section;
  QList<QByteArray> backups;
  // Each removal shifts the text left, so the next search starts again at the same index. An
  // opener without a closer stops the loop and stays in the main text.
  for (qsizetype open = main.indexOf(kOpen); open >= 0; open = main.indexOf(kOpen, open)) {
    const qsizetype close = main.indexOf(kClose, open);
    if (close < 0) break;
    backups << main.mid(open + kOpen.size(), close - open - kOpen.size());
    main.remove(open, close + kClose.size() - open);
  }
  QList<QByteArray> found = AllBetween(main, start, end);
  for (const QByteArray& backup : backups) found << AllBetween(backup, start, end);
  for (QByteArray& value : found) value.replace("]]>", "");
  return found;
}

QByteArray NthItem(const QByteArray& text, const QByteArray& separator, qsizetype n) {
  // An empty separator would match at every index without advancing, so it gives empty at once.
  if (separator.isEmpty()) return {};
  qsizetype index = 0;
  qsizetype from = 0;
  while (from <= text.size()) {
    qsizetype next = text.indexOf(separator, from);
    if (next < 0) next = text.size();
    const QByteArray item = TrimControls(text.mid(from, next - from));
    // Blank items are skipped without being counted: for "a,, b" split at ",", item 1 is "b".
    if (!item.isEmpty() && index++ == n) return item;
    from = next + separator.size();
  }
  return {};
}

QByteArray AddressBase(const QByteArray& address) {
  const qsizetype query = address.indexOf('?');
  const qsizetype slash = address.lastIndexOf('/', query < 0 ? -1 : query);
  return slash < 0 ? QByteArray() : address.left(slash + 1);
}

QByteArray AfterToEnd(const QByteArray& text, const QByteArray& marker) {
  const qsizetype at = marker.isEmpty() ? -1 : text.indexOf(marker);
  return at < 0 ? QByteArray() : TrimControls(text.mid(at + marker.size()));
}

QByteArray ValueAfter(const QByteArray& text, const QByteArray& marker) {
  const qsizetype at = marker.isEmpty() ? -1 : text.indexOf(marker);
  if (at < 0) return {};
  const qsizetype from = at + marker.size();
  // The value is not trimmed, and it is empty when a delimiter follows the marker at once; for
  // "id=42&x" and marker "id=" it is "42".
  qsizetype end = from;
  while (end < text.size() && !QByteArrayView("&\"'<>?/ \t\r\n").contains(text[end])) ++end;
  return text.mid(from, end - from);
}

QByteArray RtmpHost(const QByteArray& text) {
  for (const char* scheme : {"rtmpte://", "rtmpe://", "rtmp://", "rtmps://", "rtmpt://"}) {
    const qsizetype at = text.indexOf(scheme);
    if (at < 0) continue;
    const qsizetype hostFrom = at + qstrlen(scheme);
    const qsizetype slash = text.indexOf('/', hostFrom);
    return text.mid(at, slash < 0 ? -1 : slash - at);
  }
  return {};
}

QByteArray JsonString(const QByteArray& text, const QByteArray& key) {
  return FirstBetween(text, '"' + key + "\":\"", "\"");
}

QByteArray JsonArray(const QByteArray& text, const QByteArray& key) {
  return FirstBetween(text, '"' + key + "\":[", "]");
}

QByteArray XmlElement(const QByteArray& text, const QByteArray& name) {
  // Lowering keeps every byte in place, so indices found in the lowered copy cut the original and
  // the value keeps its case. The tag must carry no attributes.
  const QByteArray lower = text.toLower();
  const QByteArray open = '<' + name.toLower() + '>';
  const qsizetype at = lower.indexOf(open);
  if (at < 0) return {};
  const qsizetype from = at + open.size();
  const qsizetype close = lower.indexOf("</" + name.toLower() + '>', from);
  if (close < 0) return {};
  return WithoutCdata(text.mid(from, close - from));
}

QList<QByteArray> DurlList(const QByteArray& text) {
  QList<QByteArray> found;
  for (const QByteArray& block : AllBetween(text, "<durl>", "</durl>")) {
    const QByteArray value = WithoutCdata(block);
    if (!value.isEmpty()) found << value;
  }
  return found;
}

QByteArray OrderedDurl(const QByteArray& text, int order) {
  // The appended closer lets the last block end even when its "</durl>" is missing; the full
  // "<order>n</order>" marker keeps order 1 from matching order 10.
  const QByteArray block =
      FirstBetween(text + "</durl>", "<order>" + QByteArray::number(order) + "</order>", "</durl>");
  return FirstBetween(block, "<![CDATA[", "]]>");
}

QList<QByteArray> ResponseRecordAddresses(const QByteArray& text) {
  QList<QByteArray> addresses;
  qsizetype from = 0;
  for (;;) {
    const qsizetype open = text.indexOf("<$>", from);
    if (open < 0) break;
    const qsizetype close = text.indexOf("<&>", open);
    if (close < 0) break;
    QByteArray record = text.mid(open, close - open);
    record.replace("\r\n", "\n").replace('\r', '\n');
    for (const QByteArray& rawLine : record.split('\n')) {
      const QByteArray line = TrimControls(rawLine);
      const qsizetype at = line.indexOf("<U>");
      if (at < 0) continue;
      // A "<U>" with nothing after it still ends the search in that record, which then adds no
      // address.
      if (line.size() > at + 3) addresses << line.mid(at + 3);
      break;
    }
    from = close + 3;
  }
  return addresses;
}

QByteArray CaseFreeSection(const QByteArray& text, const QByteArray& first,
                           const QByteArray& second, const QByteArray& third) {
  if (first.isEmpty() || second.isEmpty() || third.isEmpty()) return {};
  // As in XmlElement, indices in the lowered copy match the original. Without `third` the section
  // runs to the end.
  const QByteArray lower = text.toLower();
  qsizetype at = lower.indexOf(first.toLower());
  if (at < 0) return {};
  at += first.size();
  const qsizetype secondAt = lower.indexOf(second.toLower(), at);
  if (secondAt < 0) return {};
  at = secondAt + second.size();
  const qsizetype end = lower.indexOf(third.toLower(), at);
  return TrimControls(text.mid(at, end < 0 ? -1 : end - at));
}

bool HoldsError(const QByteArray& text) { return text.toLower().contains("error"); }

}  // namespace engine
