#!/usr/bin/env bash
# Makes the demo's segment files from FFmpeg's synthetic test picture and tone: three FLV segments
# (H.264 and AAC) of one clip and three MP4 segments of another, two seconds each, small enough to
# commit. Run once by hand after installing ffmpeg; the results are committed under media/.
set -euo pipefail
cd "$(dirname "$0")/media"

seconds=2
# Segment n of a clip: the picture and tone from second (n-1)*seconds on, so the joined segments
# play as one continuous clip.
make_segment() {
  local out=$1 picture=$2 tone=$3 n=$4
  local start=$(((n - 1) * seconds))
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "${picture}=size=160x120:rate=15,trim=start=${start}:duration=${seconds},setpts=PTS-STARTPTS" \
    -f lavfi -i "sine=frequency=${tone}:sample_rate=22050,atrim=start=${start}:duration=${seconds},asetpts=PTS-STARTPTS" \
    -c:v libx264 -preset veryslow -crf 38 -pix_fmt yuv420p -g 30 \
    -c:a aac -b:a 24k -ac 1 \
    -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
    "$out"
}

mkdir -p youku bilibili
for n in 1 2 3; do
  make_segment "youku/9001-000${n}.flv" testsrc 440 "$n"
  make_segment "bilibili/9002-000${n}.mp4" testsrc2 660 "$n"
done
ls -l youku bilibili
