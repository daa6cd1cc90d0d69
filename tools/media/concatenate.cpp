#include "concatenate.h"

#include "input_file.h"
#include "media_error.h"
#include "output_file.h"
#include "stream_layout.h"
#include "timeline.h"

namespace media {

namespace {

struct Copy {
  AVFormatContext& input;
  const std::string& name;
  size_t index;
  AVFormatContext& output;
  const std::vector<int>& map;
  Timeline& timeline;
  AVPacket& packet;
  Progress& progress;
};

void CopyPackets(const Copy& c) {
  // The demuxer marks encoder priming that lies before an input's start as to be discarded. The
  // first input keeps it at its start; in a later input it would overlap the previous one's end.
  const bool dropDiscarded = c.index > 0;
  for (;;) {
    const int read = av_read_frame(&c.input, &c.packet);
    if (read == AVERROR_EOF) return;
    if (read < 0) ThrowAvError("cannot read " + c.name, read);
    const int index = c.packet.stream_index;
    // FLV may start a stream in mid-file; streams unknown to the map are left out.
    const int stream = index >= 0 && static_cast<size_t>(index) < c.map.size() ? c.map[index] : -1;
    const bool keep = stream >= 0 && !(dropDiscarded && (c.packet.flags & AV_PKT_FLAG_DISCARD)) &&
                      c.timeline.Place(c.packet, c.input.streams[index]->time_base, stream);
    if (keep) {
      // Takes the packet's data, leaving it blank for the next read.
      if (const int error = av_interleaved_write_frame(&c.output, &c.packet); error < 0)
        ThrowAvError("cannot write the joined file", error);
    } else {
      av_packet_unref(&c.packet);
    }
    if (c.input.pb) c.progress.Report(c.index, avio_tell(c.input.pb));
  }
}

}  // namespace

void Concatenate(const std::vector<std::string>& inputs, const std::string& outputPath,
                 const char* formatName, Progress& progress) {
  if (inputs.empty()) throw MediaError("no input files");
  InputPtr input = OpenInput(inputs[0]);
  OutputPtr output = CreateOutput(outputPath, formatName);
  const StreamLayout layout(*input, *output, inputs[0]);
  StartOutput(*output, outputPath);

  // The muxer settles each stream's time base when it writes the header.
  std::vector<AVRational> timeBases;
  for (unsigned i = 0; i < output->nb_streams; ++i)
    timeBases.push_back(output->streams[i]->time_base);
  Timeline timeline(std::move(timeBases));

  PacketPtr packet(av_packet_alloc());
  if (!packet) ThrowAvError("cannot allocate a packet", AVERROR(ENOMEM));
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (i > 0) {
      input.reset();  // one input open at a time
      input = OpenInput(inputs[i]);
    }
    const std::vector<int> map = layout.Map(*input, inputs[i]);
    timeline.BeginInput(input->start_time);
    CopyPackets({*input, inputs[i], i, *output, map, timeline, *packet, progress});
    timeline.EndInput();
  }
  FinishOutput(*output, outputPath);
}

}  // namespace media
