#include "service/answer_parser.h"

#include <QHash>
#include <QRegularExpression>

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
  const char* name;
  bool reset;
};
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

// One record as the tag lines describe it, before it becomes a task.
struct RecordValues {
  QString title, sourceName, clipId, pageUrl, userAgent, referer, noResume;
  QByteArray renewUrl, endMark, startMark, suffix, splitMark, keyParam, sourceKey, quality,
      subtitleUrl, swfUrl, checkAgent, streamKind, picUrl, xrParam, renewBase, hitParam, cookie,
      docReferer;
  qint32 segmentNo = tasks::kNoSegmentNo;
  qint64 chunkSize = -1;
  tasks::AddressLines addresses, altAddresses;
};

class Parser {
 public:
  Parser(tasks::TaskTable& table, tasks::AlbumValues& album, const DocumentFetch& fetch)
      : table_(table), album_(album), fetch_(fetch) {}

  void Line(const QString& line) {
    for (const Tag& tag : kTags) {
      const qsizetype at = line.indexOf(QLatin1String(tag.name));
      // <SWF> and <SWU> share one value: the later line wins.
      const char* key = qstrcmp(tag.name, "<SWU>") == 0 ? "<SWF>" : tag.name;
      if (at >= 0) values_[key] = line.mid(at + qstrlen(tag.name));
    }
    if (const qsizetype at = line.indexOf("<U>"); at >= 0) Append(&addresses_, line.mid(at + 3));
    if (const qsizetype at = line.indexOf("<U2>"); at >= 0)
      Append(&altAddresses_, line.mid(at + 4));
    if (line.contains("<$>")) BeginRecord();
    if (line.contains("<&>")) EndRecord();
  }

  void Finish() {
    album_.AlbumName = values_.value("<R>");
    album_.AlbumType = values_.value("<T>");
    album_.AlbumPage = values_.value("<F>");
  }

 private:
  static void Append(tasks::AddressLines* list, const QString& value) {
    const QByteArray address = ToAnsi(value.trimmed());
    for (int copy = 0; copy < 10; ++copy) list->append(address);
  }

  void BeginRecord() {
    addresses_.clear();
    altAddresses_.clear();
    for (const Tag& tag : kTags)
      if (tag.reset) values_[tag.name].clear();
    values_["<RNG>"] = "-1";
  }

  QByteArray Bytes(const char* tag) const { return ToAnsi(values_.value(tag)); }

  RecordValues Values() const {
    RecordValues r;
    r.title = SanitiseName(values_.value("<N>"));
    r.sourceName = SanitiseName(values_.value("<P>"));
    r.clipId = values_.value("<X>");
    const QString page = values_.value("<ORG>");
    r.pageUrl = page.trimmed().isEmpty() ? values_.value("<F>") : page;
    r.userAgent = values_.value("<A>");
    r.referer = values_.value("<RF>");
    r.noResume = values_.value("<HE>");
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
    const qint64 chunk = values_.value("<RNG>").trimmed().toLongLong(&ok);
    r.chunkSize = ok ? chunk : -1;
    const qint32 segment = values_.value("<EXPLODEID>").trimmed().toInt(&ok);
    r.segmentNo = ok ? segment : tasks::kNoSegmentNo;
    r.addresses = addresses_;
    r.altAddresses = altAddresses_;
    return r;
  }

  void EndRecord() {
    const RecordValues record = Values();
    album_.AlbumQuality = record.quality;
    if (IsSplitRecord(record))
      Split(record);
    else
      Store(record);
    addresses_.clear();
    altAddresses_.clear();
    values_["<SRT>"].clear();
  }

  static bool IsSplitRecord(const RecordValues& r) {
    return (r.sourceName == "哔哩哔哩" || r.sourceKey == "BILIBILI") && r.quality == "super" &&
           !r.renewUrl.isEmpty() && r.segmentNo == tasks::kNoSegmentNo;
  }

  void Split(const RecordValues& record) {
    QString document;
    for (int attempt = 0; attempt < 3 && document.trimmed().isEmpty(); ++attempt)
      document =
          fetch_ ? fetch_(FromAnsi(record.renewUrl), FromAnsi(record.docReferer)) : QString();
    if (document.trimmed().isEmpty()) return;
    const QStringList parts = ReadSegmentDocument(document);
    if (parts.size() < 2) return Store(record);
    const QString title = FromAnsi(ToAnsi(record.title));
    for (qsizetype j = 1; j <= parts.size(); ++j) {
      RecordValues part = record;
      part.title = title + "-" + tasks::Pad4(j);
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
    task->FileBase.set(tasks::SafeFileBase(
        fileBase.isEmpty() ? r.clipId + "." + r.sourceName + "-" + r.title : fileBase));
    table_.Append(std::move(task));
  }

  tasks::TaskTable& table_;
  tasks::AlbumValues& album_;
  const DocumentFetch& fetch_;
  QHash<QString, QString> values_;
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
  if (answer.trimmed().isEmpty()) return;
  Parser parser(table, album, fetch);
  static const QRegularExpression lineBreak("\r\n|\r|\n");
  for (const QString& line : answer.split(lineBreak)) parser.Line(line.trimmed());
  parser.Finish();
}

}  // namespace service
