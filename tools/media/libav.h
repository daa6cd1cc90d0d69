#pragma once

// FFmpeg's headers are C; every file of ours includes them through here.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
#include <libavutil/md5.h>
}
