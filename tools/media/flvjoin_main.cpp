// flvjoin.exe OUT IN1 [IN2 ...] -r PAIR -d DIGEST: joins segments into one FLV file.
#include "joiner.h"
#include "tool_main.h"

int main(int argc, char** argv) {
  return media::RunTool("flvjoin.exe", argc, argv, [](const std::vector<std::string>& args) {
    media::RunJoiner(args, TESRA_JOINER_SALT, "flv");
  });
}
