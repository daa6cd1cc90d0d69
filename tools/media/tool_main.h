#pragma once

#include <functional>
#include <string>
#include <vector>

namespace media {

using ToolBody = std::function<void(const std::vector<std::string>& args)>;

// Runs a tool's body on its arguments (after the program name), with FFmpeg's log captured (see
// CaptureAvLog) and partial files removed on interruption. A failure becomes "<name>: <message>" on
// standard error and exit code 1.
int RunTool(const char* name, int argc, char** argv, const ToolBody& body);

}  // namespace media
