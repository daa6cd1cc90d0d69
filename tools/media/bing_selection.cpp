/*
 * Checks a picked file list before a join and turns it into a Plan. Containers come from file
 * contents, paths are compared after normalizing, and names pass to the media library in Qt's
 * file-name encoding.
 */
#include "bing_selection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "flv_join.h"

namespace bing {

namespace {

std::string SystemName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// One spelling per file: links resolved where the file exists, "." and ".." taken out.
QString Normal(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  // canonicalFilePath is empty for a file that does not exist yet, such as a new output, so the
  // cleaned absolute path stands in.
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

Container ContainerOf(const QString& path) {
  // Anything without the FLV signature, an unreadable file included, counts as MP4.
  return media::IsFlvFile(SystemName(path)) ? Container::Flv : Container::Mp4;
}

Problem CheckSelection(const QList<Input>& inputs, const QString& output) {
  if (inputs.size() < 2) return Problem::TooFewInputs;
  if (output.trimmed().isEmpty()) return Problem::NoOutput;
  // A join writes both names, so an output "a.flv" also rejects an input "a.flv.part".
  const QString written[] = {Normal(output), Normal(output + kTempSuffix)};
  for (const Input& input : inputs)
    if (std::ranges::find(written, Normal(input.path)) != std::end(written))
      return Problem::OutputIsInput;
  const Container first = inputs.first().container;
  // Every input is compared with the first, so one file of the other kind is enough to refuse.
  if (std::ranges::any_of(inputs, [first](const Input& input) { return input.container != first; }))
    return Problem::MixedContainers;
  return Problem::None;
}

QString ProblemText(Problem problem) {
  switch (problem) {
    case Problem::None:
      break;
    case Problem::TooFewInputs:
      return QStringLiteral("请至少添加两个文件。");
    case Problem::NoOutput:
      return QStringLiteral("请选择输出文件。");
    case Problem::OutputIsInput:
      return QStringLiteral(
                 "输出文件不能是输入文件之一（也不能与输入文件只差“%1”后缀），"
                 "请另选输出文件。")
          .arg(kTempSuffix);
    case Problem::MixedContainers:
      return QStringLiteral("FLV 文件和 MP4 文件不能合并在一起，请只选同一种格式的文件。");
  }
  return {};
}

Plan PlanJoin(const QList<Input>& inputs, const QString& output) {
  // The format follows the first input. This is sound only after CheckSelection has ruled out an
  // empty list and mixed containers.
  Plan plan{{}, SystemName(output), inputs.first().container == Container::Flv ? "flv" : "mp4"};
  for (const Input& input : inputs) plan.inputs.push_back(SystemName(input.path));
  return plan;
}

}  // namespace bing
