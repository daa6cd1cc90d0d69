// mp4box.exe -add FILE FILE | -cat A -cat B ... OUT -new: MP4 remux in place, or MP4 join.
#include "join_files.h"
#include "mp4box_args.h"
#include "tool_main.h"

int main(int argc, char** argv) {
  return media::RunTool("mp4box.exe", argc, argv, [](const std::vector<std::string>& args) {
    const media::Mp4BoxArgs parsed = media::ParseMp4BoxArgs(args);
    // Remux in place and join are the same copy; the temporary keeps FILE whole until the end.
    // The merge window removes OUT + ".$$$" after a cancelled run.
    media::JoinFiles(parsed.inputs, parsed.output, "mp4", ".$$$");
  });
}
