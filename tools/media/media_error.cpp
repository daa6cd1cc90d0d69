/*
 * Builds MediaError messages from FFmpeg error codes, adding the last error line FFmpeg logged,
 * which CaptureAvLog routes here by replacing FFmpeg's log callback.
 */
#include "media_error.h"

#include <cstdarg>

#include "libav.h"

namespace media {

namespace {

// The last error-level line logged since the previous throw; shared by every FFmpeg call and
// cleared by ThrowAvError.
std::string lastLogged;

void KeepErrors(void* context, int level, const char* format, va_list args) {
  // Higher levels are less severe; with the default callback replaced, warnings and info are
  // dropped and never printed.
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int printPrefix = 0;  // without the "[mov,mp4,… @ 0x…]" prefix
  av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (!text.empty()) lastLogged = std::move(text);
}

}  // namespace

void CaptureAvLog() { av_log_set_callback(KeepErrors); }

std::string AvErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

void ThrowAvError(const std::string& what, int error) {
  std::string message = what + ": " + AvErrorText(error);
  if (!lastLogged.empty()) message += " (" + lastLogged + ")";
  lastLogged.clear();
  throw MediaError(message);
}

}  // namespace media
