// flvbind.exe OUT IN1 IN2 ...: joins FLV files into OUT.
#include "join_files.h"
#include "media_error.h"
#include "tool_main.h"

int main(int argc, char** argv) {
  return media::RunTool("flvbind.exe", argc, argv, [](const std::vector<std::string>& args) {
    if (args.size() < 2) throw media::MediaError("usage: OUT IN1 IN2 ...");
    // The merge window removes OUT + ".$$$" after a cancelled run.
    media::JoinFiles({args.begin() + 1, args.end()}, args[0], "flv", ".$$$");
  });
}
