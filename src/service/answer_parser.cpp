/*
 * Turns a service answer, a text of tag lines, into tasks and album values. ParseAnswer splits the
 * text into lines and passes each to Parser::Line, which records the values of the tags it finds.
 * "<$>" starts a record by clearing the per-record values and address lists, and "<&>" ends it by
 * building a task from the values held at that moment. Tags that "<$>" does not clear keep their
 * last value across records; three of them go to the album at Finish. One kind of record is split
 * instead into numbered segment tasks read from a fetched document.
 */
#include "service/answer_parser.h"

#include <array>
#include <iterator>
#include <string_view>

#include "platform/locale_codepage.h"
#include "tasks/file_base.h"
#include "tasks/format.h"

namespace service {
namespace {

using platform::FromAnsi;
using platform::ToAnsi;
using tasks::Rmusic;

// Tags in the order a line is tested against them, and whether "<$>" empties them.
struct Tag {
  std::string_view name;
  bool reset;
};
// Every name ends in ">", so no name is a prefix of another: a line "<RF>x" matches only "<RF>".
// Order decides which of "<SWF>" and "<SWU>" wins their shared slot.
constexpr Tag kTags[] = {
    {"<R>", false},      {"<T>", false},         {"<F>", false},        {"<X>", false},
    {"<C>", true},       {"<N>", false},         {"<A>", true},         {"<P>", false},
    {"<QX>", false},     {"<XR>", false},        {"<US>", true},        {"<RF_C>", true},
    {"<KU>", true},      {"<PE>", true},         {"<UE>", true},        {"<SUF>", true},
    {"<SWF>", false},    {"<SWU>", false},       {"<ORG>", false},      {"<RNG>", true},
    {"<CKE>", true},     {"<PIC>", true},        {"<SRT>", false},      {"<HE>", true},
    {"<RF>", true},      {"<TK>", true},         {"<HIT>", true},       {"<BAK>", true},
    {"<AE>", true},      {"<SINGLE>", false},    {"<SHOPNAME>", false}, {"<SHOPURL>", false},
    {"<EXPLODE>", true}, {"<EXPLODEID>", false},
};
constexpr int kTagCount = static_cast<int>(std::size(kTags));

// A tag's place in the table, found when the program is compiled.
consteval int TagIndex(std::string_view name) {
  for (int i = 0; i < kTagCount; ++i)
    if (name == kTags[i].name) return i;
  // Throwing during constant evaluation makes a misspelt tag name a compile error.
  throw "no such tag";
}
// <SWF> and <SWU> share one value.
constexpr int ValueSlot(int tag) { return tag == TagIndex("<SWU>") ? TagIndex("<SWF>") : tag; }

// One record as the tag lines describe it, before it becomes a task.
struct RecordValues {
  QString title, sourceName, clipId, pageUrl, userAgent, referer, noResume;
  QByteArray renewUrl, endMark, startMark, suffix, splitMark, keyParam, sourceKey, quality,
      subtitleUrl, swfUrl, checkAgent, streamKind, picUrl, xrParam, renewBase, hitParam, cookie,
      docReferer;
  // Stays kNoSegmentNo unless "<EXPLODEID>" holds a number, or Split numbers the part.
  qint32 segmentNo = tasks::kNoSegmentNo;
  // -1 when "<RNG>" does not read as a number.
  qint64 chunkSize = -1;
  tasks::AddressLines addresses, altAddresses;
};

class Parser {
 public:
  Parser(tasks::TaskTable& table, tasks::AlbumValues& album, const DocumentFetch& fetch)
      : table_(table), album_(album), fetch_(fetch) {}

  // Each tag's text runs from its first place in the line to the line's end. The line is read once
  // at each "<"; the values are then taken in the table's order (so <SWU> wins over <SWF>).
  void Line(const QString& line) {
    // Position of each tag's first occurrence in the line, or -1 when it is absent.
    std::array<qsizetype, kTagCount> first;
    first.fill(-1);
    qsizetype address = -1, altAddress = -1;
    bool begins = false, ends = false;
    for (qsizetype at = line.indexOf('<'); at >= 0; at = line.indexOf('<', at + 1)) {
      const QStringView rest = QStringView(line).mid(at);
      for (int tag = 0; tag < kTagCount; ++tag) {
        const std::string_view name = kTags[tag].name;
        // A tag already found keeps its first place. Comparing the character after "<" rejects
        // most tags before the full comparison.
        if (first[tag] >= 0 || rest.size() < qsizetype(name.size()) || rest[1] != QLatin1Char(name[1]))
          continue;
        if (rest.startsWith(QLatin1StringView(name.data(), qsizetype(name.size())))) first[tag] = at;
      }
      // "<U>" and "<U2>" are outside the table: they feed the address lists, not the values.
      if (address < 0 && rest.startsWith(u"<U>")) address = at;
      if (altAddress < 0 && rest.startsWith(u"<U2>")) altAddress = at;
      begins = begins || rest.startsWith(u"<$>");
      ends = ends || rest.startsWith(u"<&>");
    }
    for (int tag = 0; tag < kTagCount; ++tag)
      if (first[tag] >= 0) values_[ValueSlot(tag)] = line.mid(first[tag] + qsizetype(kTags[tag].name.size()));
    if (address >= 0) Append(&addresses_, line.mid(address + 3));
    if (altAddress >= 0) Append(&altAddresses_, line.mid(altAddress + 4));
    // Beginning runs after this line's values and addresses are stored, so it clears any reset tag
    // or address set on the same line. Ending runs last.
    if (begins) BeginRecord();
    if (ends) EndRecord();
  }

  // These tags are never reset, so the album takes their last values in the answer.
  void Finish() {
    album_.AlbumName = Value("<R>");
    album_.AlbumType = Value("<T>");
    album_.AlbumPage = Value("<F>");
  }

 private:
  static void Append(tasks::AddressLines* list, const QString& value) {
    const QByteArray address = ToAnsi(value.trimmed());
    // Each address is stored ten times, so a list holds ten entries for every "<U>" line since it
    // was last cleared.
    for (int copy = 0; copy < 10; ++copy) list->append(address);
  }

  void BeginRecord() {
    addresses_.clear();
    altAddresses_.clear();
    for (int tag = 0; tag < kTagCount; ++tag)
      if (kTags[tag].reset) values_[tag].clear();
    // The chunk size restarts each record at "-1", which Values reads as -1.
    values_[TagIndex("<RNG>")] = "-1";
  }

  const QString& Value(std::string_view tag) const { return values_[RuntimeIndex(tag)]; }
  QByteArray Bytes(std::string_view tag) const { return ToAnsi(Value(tag)); }

  // An unknown name maps to slot 0, the "<R>" value.
  static int RuntimeIndex(std::string_view name) {
    for (int i = 0; i < kTagCount; ++i)
      if (name == kTags[i].name) return ValueSlot(i);
    return 0;
  }

  RecordValues Values() const {
    RecordValues r;
    r.title = SanitiseName(Value("<N>"));
    r.sourceName = SanitiseName(Value("<P>"));
    r.clipId = Value("<X>");
    const QString page = Value("<ORG>");
    // The page address falls back to the "<F>" value when "<ORG>" is blank.
    r.pageUrl = page.trimmed().isEmpty() ? Value("<F>") : page;
    r.userAgent = Value("<A>");
    r.referer = Value("<RF>");
    r.noResume = Value("<HE>");
    r.renewUrl = Bytes("<C>");
    r.endMark = Bytes("<UE>");
    r.startMark = Bytes("<US>");
    r.suffix = Bytes("<SUF>");
    r.splitMark = Bytes("<EXPLODE>");
    r.keyParam = Bytes("<KU>");
    r.sourceKey = Bytes("<PE>");
    r.quality = Bytes("<QX>");
    r.subtitleUrl = Bytes("<SRT>");
    r.swfUrl = Bytes("<SWF>");
    r.checkAgent = Bytes("<AE>");
    r.streamKind = Bytes("<TK>");
    r.picUrl = Bytes("<PIC>");
    r.xrParam = Bytes("<XR>");
    r.renewBase = Bytes("<BAK>");
    r.hitParam = Bytes("<HIT>");
    r.cookie = Bytes("<CKE>");
    r.docReferer = Bytes("<RF_C>");
    bool ok = false;
    const qint64 chunk = Value("<RNG>").trimmed().toLongLong(&ok);
    r.chunkSize = ok ? chunk : -1;
    const qint32 segment = Value("<EXPLODEID>").trimmed().toInt(&ok);
    r.segmentNo = ok ? segment : tasks::kNoSegmentNo;
    r.addresses = addresses_;
    r.altAddresses = altAddresses_;
    return r;
  }

  void EndRecord() {
    const RecordValues record = Values();
    // "<QX>" is not reset, so the album quality is the last record's, which it may have inherited
    // from an earlier record.
    album_.AlbumQuality = record.quality;
    if (IsSplitRecord(record))
      Split(record);
    else
      Store(record);
    addresses_.clear();
    altAddresses_.clear();
    // "<SRT>" survives "<$>" but is cleared here, so a subtitle address applies only to the record
    // it was given in.
    values_[TagIndex("<SRT>")].clear();
  }

  static bool IsSplitRecord(const RecordValues& r) {
    // Split only when the source name or key has one of the two fixed values, the quality is
    // "super", a renew address is given, and the record is not already a numbered segment.
    return (r.sourceName == "哔哩哔哩" || r.sourceKey == "BILIBILI") && r.quality == "super" &&
           !r.renewUrl.isEmpty() && r.segmentNo == tasks::kNoSegmentNo;
  }

  void Split(const RecordValues& record) {
    QString document;
    // Up to three fetches, stopping at the first non-blank document. Without a fetch function the
    // document stays blank.
    for (int attempt = 0; attempt < 3 && document.trimmed().isEmpty(); ++attempt)
      document =
          fetch_ ? fetch_(FromAnsi(record.renewUrl), FromAnsi(record.docReferer)) : QString();
    // When the document is still blank, no task is stored for this record.
    if (document.trimmed().isEmpty()) return;
    const QStringList parts = ReadSegmentDocument(document);
    // With fewer than two segments, the record is stored whole, renew address included.
    if (parts.size() < 2) return Store(record);
    const QString title = FromAnsi(ToAnsi(record.title));
    for (qsizetype j = 1; j <= parts.size(); ++j) {
      RecordValues part = record;
      part.title = title + "-" + tasks::Pad4(j);
      // Each part has exactly one address, its segment's, and no alternates or renew address. Its
      // title, the record's title with "-" and j padded by Pad4, also serves as its file base.
      part.addresses = {ToAnsi(parts[j - 1].trimmed())};
      part.altAddresses.clear();
      part.renewUrl.clear();
      part.segmentNo = static_cast<qint32>(j);
      Store(part, part.title);
    }
  }

  void Store(const RecordValues& r, const QString& fileBase = {}) {
    auto task = std::make_unique<Rmusic>();
    task->Title.set(r.title);
    task->SourceName.set(r.sourceName);
    task->ClipId.set(r.clipId);
    task->PageUrl.set(r.pageUrl);
    task->UserAgent.set(r.userAgent);
    task->Referer.set(r.referer);
    task->NoResume.set(r.noResume);
    task->RenewUrl.set(r.renewUrl);
    task->EndMark.set(r.endMark);
    task->StartMark.set(r.startMark);
    task->Suffix.set(r.suffix);
    task->SplitMark.set(r.splitMark);
    task->KeyParam.set(r.keyParam);
    task->SourceKey.set(r.sourceKey);
    task->Quality.set(r.quality);
    task->SubtitleUrl.set(r.subtitleUrl);
    task->SwfUrl.set(r.swfUrl);
    task->CheckAgent.set(r.checkAgent);
    task->StreamKind.set(r.streamKind);
    task->PicUrl.set(r.picUrl);
    task->XrParam.set(r.xrParam);
    task->RenewBase.set(r.renewBase);
    task->HitParam.set(r.hitParam);
    task->Cookie.set(r.cookie);
    task->DocReferer.set(r.docReferer);
    task->SegmentNo = r.segmentNo;
    task->ChunkSize = r.chunkSize;
    task->Addresses.set(r.addresses);
    task->AltAddresses.set(r.altAddresses);
    const QByteArray first = r.addresses.isEmpty() ? QByteArray() : r.addresses.first();
    const QString lastUrl = first.trimmed().isEmpty() ? QString("http://") : FromAnsi(first);
    task->LastUrl.set(lastUrl);
    task->CurrentUrl.set(lastUrl);
    // Unsplit tasks get clip id + "." + source + "-" + title before SafeFileBase. For example,
    // clip "7", source "Src" and title "T" give "7.Src-T".
    task->FileBase.set(tasks::SafeFileBase(
        fileBase.isEmpty() ? r.clipId + "." + r.sourceName + "-" + r.title : fileBase));
    table_.Append(std::move(task));
  }

  tasks::TaskTable& table_;
  tasks::AlbumValues& album_;
  const DocumentFetch& fetch_;
  // Indexed by ValueSlot, so the "<SWU>" slot itself is never written.
  std::array<QString, kTagCount> values_;
  tasks::AddressLines addresses_, altAddresses_;
};

}  // namespace

QString SanitiseName(const QString& value) {
  QString name = FromAnsi(ToAnsi(value));
  for (QChar& c : name) {
    if (QStringView(u"\\/*?|:\"<>").contains(c))
      c = '_';
    else if (c == QChar(0x3000))
      c = ' ';
  }
  return name.trimmed();
}

QStringList ReadSegmentDocument(const QString& document) {
  QStringList addresses;
  qsizetype from = 0;
  while (true) {
    // Each <durl>…</durl> block adds the trimmed text of its first CDATA section; a block without
    // one adds nothing. An unclosed block ends the scan. The offsets 9 and 7 are the lengths of
    // "<![CDATA[" and "</durl>".
    const qsizetype open = document.indexOf("<durl>", from);
    if (open < 0) break;
    const qsizetype close = document.indexOf("</durl>", open);
    if (close < 0) break;
    const QString block = document.mid(open, close - open);
    const qsizetype start = block.indexOf("<![CDATA[");
    const qsizetype end = start < 0 ? -1 : block.indexOf("]]>", start);
    if (end >= 0) addresses << block.mid(start + 9, end - start - 9).trimmed();
    from = close + 7;
  }
  return addresses;
}

void ParseAnswer(const QString& answer, tasks::TaskTable& table, tasks::AlbumValues& album,
                 const DocumentFetch& fetch) {
  // A blank answer leaves the table and album untouched; Finish is not called.
  if (answer.trimmed().isEmpty()) return;
  Parser parser(table, album, fetch);
  // Lines end with CR LF, CR or LF.
  qsizetype start = 0;
  // The "<=" runs the loop once more after a final line break, so the text after the last break,
  // possibly empty, is passed as a line. An empty line matches no tag.
  while (start <= answer.size()) {
    qsizetype end = start;
    while (end < answer.size() && answer[end] != u'\r' && answer[end] != u'\n') ++end;
    parser.Line(answer.mid(start, end - start).trimmed());
    // CR LF counts as one break. CR CR and LF CR count as two, giving an empty line between them.
    if (end + 1 < answer.size() && answer[end] == u'\r' && answer[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  parser.Finish();
}

}  // namespace service
