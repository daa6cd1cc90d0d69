// Any program name and two values through CommandLine and back through the splitter: a line that
// is built must give back exactly what went in, and only a value no line can carry is refused.
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/command_line.h"

namespace {

bool Uncarriable(const QString& value) {
  return value.contains(QChar::Null) || value.contains(QLatin1Char('\r')) ||
         value.contains(QLatin1Char('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // UTF-16 code units as they come, lone surrogates and NULs included.
  const QString all(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
  const QStringList parts = all.split(QChar(0x1F));
  const QString program = parts.value(0);
  const QString first = parts.value(1);
  const QString second = parts.mid(2).join(QChar(0x1F));

  platform::CommandLine line(program);
  line.Text(" ").Arg(first).Text("  -x ").Arg(second).Text(" ");
  const bool refusable = Uncarriable(program) || program.contains(QLatin1Char('"')) ||
                         Uncarriable(first) || Uncarriable(second);
  if (!line.Line()) {
    if (!refusable || line.Refusal().isEmpty()) std::abort();
    return 0;
  }
  if (refusable) std::abort();
  const QStringList expected{program, first, "-x", second};
  if (platform::SplitCommandLine(*line.Line()) != expected) std::abort();
  return 0;
}
