// The extractors on any site answer. The first two lines of the input are the start and end
// markers, the rest is the answer, so markers and text vary together.
#include <cstddef>
#include <cstdint>

#include "engine/pages/text_extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QList<QByteArray> parts = input.split('\n');
  const QByteArray start = parts.value(0);
  const QByteArray end = parts.value(1);
  const QByteArray text = input.mid(start.size() + end.size() + 2);
  qsizetype pos = 1;
  for (int guard = 0; guard <= text.size() + 1; ++guard) {
    engine::Between(text, start, end, pos);
    if (pos == 0) break;
  }
  engine::AllBetweenSlashFixed(text, start, end);
  engine::AllBetweenInSections(text, start, end);
  engine::NthItem(text, start, static_cast<qsizetype>(end.size()));
  engine::AfterToEnd(text, start);
  engine::RtmpHost(text);
  engine::JsonString(text, start);
  engine::JsonArray(text, start);
  engine::XmlElement(text, start);
  engine::DurlList(text);
  engine::OrderedDurl(text, static_cast<int>(end.size()));
  engine::ResponseRecordAddresses(text);
  engine::CaseFreeSection(text, start, end, start);
  return 0;
}
