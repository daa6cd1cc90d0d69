/*
 * Fixes the output's stream set from the first input and maps each later input onto it. The
 * constructor adds one output stream per carried audio or video stream, copying its codec
 * parameters and time base, and records a slot of kind, rank within that kind, and codec. Map then
 * pairs each input stream with the slot of equal kind and rank, and refuses a codec mismatch.
 * Streams that are neither audio nor video, and cover pictures, are skipped in both places, so
 * ranks are counted the same way in each.
 */
#include "stream_layout.h"

#include "media_error.h"

namespace media {

namespace {

bool Carried(const AVStream& stream) {
  const AVMediaType kind = stream.codecpar->codec_type;
  if (kind != AVMEDIA_TYPE_AUDIO && kind != AVMEDIA_TYPE_VIDEO) return false;
  // A cover picture is one still image, not part of the timeline.
  return !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC);
}

std::string KindName(AVMediaType kind) { return kind == AVMEDIA_TYPE_AUDIO ? "audio" : "video"; }

}  // namespace

StreamLayout::StreamLayout(const AVFormatContext& first, AVFormatContext& output,
                           const std::string& name) {
  // Per-kind counters indexed by AVMediaType; only audio and video values reach them, and both are
  // below AVMEDIA_TYPE_NB.
  int ranks[AVMEDIA_TYPE_NB] = {};
  for (unsigned i = 0; i < first.nb_streams; ++i) {
    const AVStream& in = *first.streams[i];
    if (!Carried(in)) continue;
    const AVMediaType kind = in.codecpar->codec_type;
    // 0 is a definite "no"; a negative answer means the muxer cannot tell, so let it try.
    if (avformat_query_codec(output.oformat, in.codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0)
      throw MediaError(name + ": " + avcodec_get_name(in.codecpar->codec_id) + " " +
                       KindName(kind) + " cannot be stored in " + output.oformat->name);
    AVStream* out = avformat_new_stream(&output, nullptr);
    if (!out) ThrowAvError("cannot add a stream", AVERROR(ENOMEM));
    if (const int error = avcodec_parameters_copy(out->codecpar, in.codecpar); error < 0)
      ThrowAvError("cannot copy the stream parameters of " + name, error);
    // The input container's tag may mean nothing in the output container.
    out->codecpar->codec_tag = 0;
    out->time_base = in.time_base;
    slots_.push_back({kind, ranks[kind]++, in.codecpar->codec_id});
  }
  if (slots_.empty()) throw MediaError(name + ": no audio or video found");
}

std::vector<int> StreamLayout::Map(const AVFormatContext& input, const std::string& name) const {
  // Streams without a slot stay -1: a second audio stream, when the first input had only one, maps
  // to -1.
  std::vector<int> map(input.nb_streams, -1);
  int ranks[AVMEDIA_TYPE_NB] = {};
  bool any = false;
  for (unsigned i = 0; i < input.nb_streams; ++i) {
    const AVStream& in = *input.streams[i];
    if (!Carried(in)) continue;
    const AVMediaType kind = in.codecpar->codec_type;
    const int rank = ranks[kind]++;
    for (size_t s = 0; s < slots_.size(); ++s) {
      if (slots_[s].kind != kind || slots_[s].rank != rank) continue;
      if (slots_[s].codec != in.codecpar->codec_id)
        throw MediaError(name + ": its " + KindName(kind) + " is " +
                         avcodec_get_name(in.codecpar->codec_id) + ", the first input's is " +
                         avcodec_get_name(slots_[s].codec));
      map[i] = static_cast<int>(s);
      any = true;
    }
  }
  if (!any) throw MediaError(name + ": no audio or video that matches the first input");
  return map;
}

}  // namespace media
