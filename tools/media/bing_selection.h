#pragma once

#include <QList>
#include <QString>
#include <string>
#include <vector>

// What bing.exe's window decides before a join: whether the picked files can be joined, and how.
namespace bing {

// FLV, or the MP4 family (MP4, F4V, M4V).
enum class Container { Flv, Mp4 };

// By the file's first bytes rather than its name.
Container ContainerOf(const QString& path);

struct Input {
  QString path;
  Container container;
};

// The join writes here first and renames it over the output when complete.
inline constexpr char kTempSuffix[] = ".part";

enum class Problem { None, TooFewInputs, NoOutput, OutputIsInput, MixedContainers };

// The first reason `inputs` cannot be joined in their order into `output`. Neither the output nor
// its temporary may be one of the inputs, so no input is ever written over.
Problem CheckSelection(const QList<Input>& inputs, const QString& output);

// What the window says about a problem.
QString ProblemText(Problem problem);

// A join in the media library's terms.
struct Plan {
  std::vector<std::string> inputs;  // in the order shown
  std::string output;
  const char* format;  // "flv" or "mp4": the first input's container
};

// The plan of a selection that CheckSelection accepts.
Plan PlanJoin(const QList<Input>& inputs, const QString& output);

}  // namespace bing
