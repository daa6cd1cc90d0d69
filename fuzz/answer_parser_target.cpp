// The album answer parser on any bytes an answer could hold. Segment documents come from a fixed
// text for addresses ending in ".xml" and are empty otherwise, so both sides of the split run.
#include <cstddef>
#include <cstdint>

#include "fuzz_locale.h"
#include "platform/locale_codepage.h"
#include "service/answer_parser.h"

namespace {

constexpr char kSegmentDocument[] =
    "<video><durl><url><![CDATA[http://127.0.0.1/1.flv]]></url></durl>"
    "<durl><url><![CDATA[ http://127.0.0.1/2.flv ]]></url></durl>"
    "<durl><url>no address</url></durl>"
    "<durl><url><![CDATA[http://127.0.0.1/3.flv]]></url></durl></video>";

QString FetchSegmentDocument(const QString& address, const QString&) {
  return address.endsWith(".xml") ? QString(kSegmentDocument) : QString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PinCodePage();
  const QString answer = platform::FromAnsi(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  tasks::TaskTable table;
  tasks::AlbumValues album;
  service::ParseAnswer(answer, table, album, FetchSegmentDocument);
  return 0;
}
