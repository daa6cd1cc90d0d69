#include "flv_join.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "flv_tags.h"
#include "media_error.h"

namespace media {

namespace {

using namespace flv;

// Reads of 1 MiB keep the block in the CPU cache between reading and writing it.
constexpr size_t kReadSize = size_t{1} << 20;
// Room for the largest possible tag besides one read, so every tag is handled whole in place.
constexpr size_t kBufferSize = kTagHeaderSize + kMaxDataSize + kTrailerSize + kReadSize;

enum Kind { kAudio, kVideo, kScript };

std::string ErrnoText() { return std::strerror(errno); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

class OutputFile {
 public:
  explicit OutputFile(std::string path)
      : path_(std::move(path)),
        fd_(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (fd_.get() < 0) Fail();
  }

  void Write(const uint8_t* data, size_t size) {
    while (size > 0) {
      const ssize_t written = ::write(fd_.get(), data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) Fail();
      data += written;
      size -= static_cast<size_t>(written);
      size_ += static_cast<uint64_t>(written);
    }
  }

  // Overwrites bytes already written.
  void Patch(uint64_t offset, const uint8_t* data, size_t size) {
    if (::pwrite(fd_.get(), data, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size))
      Fail();
  }

  uint64_t size() const { return size_; }

  // Reports a late write error (a full disk on some file systems).
  void Close() {
    if (::close(fd_.release()) != 0) Fail();
  }

 private:
  [[noreturn]] void Fail() const { throw MediaError("cannot write " + path_ + ": " + ErrnoText()); }

  std::string path_;
  FileDescriptor fd_;
  uint64_t size_ = 0;
};

// Where an input's timeline begins, from the tags of its first block.
struct InputStart {
  bool found = false;
  int64_t dts = 0;  // the earliest first frame's timestamp
  int64_t pts = 0;  // the earliest first frame's presentation time
  int64_t firstTag = 0;
};

class TagJoiner {
 public:
  TagJoiner(const std::string& outputPath, Progress& progress)
      : buffer_(new uint8_t[kBufferSize]), output_(outputPath), progress_(progress) {}

  void Join(const std::vector<std::string>& inputs) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      Open(inputs[i], i);
      const InputStart start = Scan(i == 0);
      if (i == 0) {
        // The first input keeps its own timing; any lead before its first timestamp goes.
        shift_ = start.found ? -start.dts : 0;
        WriteStart();
      } else {
        // One offset for all streams keeps them in step; the earliest start meets the end so far.
        shift_ = joinedEnd_ - (start.found ? start.pts : start.firstTag);
      }
      CopyTags(i + 1 == inputs.size());
      input_ = FileDescriptor();
      if (i == 0) {
        if (!written_[kAudio] && !written_[kVideo])
          throw MediaError(inputs[0] + ": no audio or video found");
        // The first input decides the output's streams.
        std::copy(std::begin(written_), std::end(written_), std::begin(allowed_));
      }
    }
    Finish();
  }

 private:
  uint64_t Offset() const { return bufferOffset_ + pos_; }

  void Open(const std::string& name, size_t index) {
    name_ = name;
    index_ = index;
    input_ = FileDescriptor(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (input_.get() < 0 || ::fstat(input_.get(), &info) != 0)
      throw MediaError("cannot read " + name + ": " + ErrnoText());
    ::posix_fadvise(input_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    fileSize_ = static_cast<uint64_t>(info.st_size);
    bufferOffset_ = pos_ = end_ = 0;
    std::fill(std::begin(inputLast_), std::end(inputLast_), -1);

    if (!Fill(kFileHeaderSize) || std::memcmp(buffer_.get(), "FLV", 3) != 0)
      throw MediaError(name + ": not an FLV file");
    inputFlags_ = buffer_[4];
    const uint32_t headerSize = ReadU32(buffer_.get() + 5);
    if (headerSize < kFileHeaderSize || headerSize + kTrailerSize > fileSize_)
      throw MediaError(name + ": damaged FLV header (header size " + std::to_string(headerSize) +
                       ")");
    Skip(headerSize + kTrailerSize);
  }

  // Makes `need` bytes available from pos_; false when the file ends first. Moves the unread rest
  // to the front, so whatever is pending is written first.
  bool Fill(size_t need) {
    if (end_ - pos_ >= need) return true;
    Flush();
    if (pos_ > 0) {
      std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
      bufferOffset_ += pos_;
      end_ -= pos_;
      pos_ = 0;
    }
    while (end_ < need) {
      const size_t want = std::min(kBufferSize - end_, std::max(need - end_, kReadSize));
      const ssize_t got = ::read(input_.get(), buffer_.get() + end_, want);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw MediaError("cannot read " + name_ + ": " + ErrnoText());
      if (got == 0) return false;
      end_ += static_cast<size_t>(got);
      progress_.Report(index_, static_cast<int64_t>(bufferOffset_ + end_));
    }
    return true;
  }

  void Skip(uint64_t count) {
    while (count > 0) {
      if (!Fill(1)) throw MediaError(name_ + ": the file ends inside its header");
      const size_t step = static_cast<size_t>(std::min<uint64_t>(count, end_ - pos_));
      pos_ += step;
      count -= step;
    }
  }

  // The tags already read: the first frame of each stream and the first input's onMetaData.
  InputStart Scan(bool first) {
    InputStart start;
    bool seen[2] = {};
    for (size_t p = pos_; end_ - p >= kTagHeaderSize;) {
      const TagHeader tag = ReadTagHeader(buffer_.get() + p);
      const uint8_t* data = buffer_.get() + p + kTagHeaderSize;
      const size_t available = end_ - p - kTagHeaderSize;
      if (p == pos_) start.firstTag = tag.timestamp;
      if ((tag.type == kAudioTag || tag.type == kVideoTag) && tag.size > 0) {
        const size_t size = std::min<size_t>(tag.size, kInspectSize);
        if (available < size) break;
        const Kind kind = tag.type == kAudioTag ? kAudio : kVideo;
        const AvTag av = kind == kAudio ? InspectAudio(data, size) : InspectVideo(data, size);
        if (av.role == Role::kFrame && !seen[kind]) {
          seen[kind] = true;
          const int64_t pts = int64_t{tag.timestamp} + av.compositionOffset;
          start.dts = start.found ? std::min<int64_t>(start.dts, tag.timestamp) : tag.timestamp;
          start.pts = start.found ? std::min(start.pts, pts) : pts;
          start.found = true;
        }
      } else if (first && tag.type == kScriptTag && metadataSource_.empty() &&
                 available >= tag.size && IsOnMetaData(data, tag.size)) {
        metadataSource_.assign(data, data + tag.size);
      }
      if (seen[kAudio] && seen[kVideo] && (!first || !metadataSource_.empty())) break;
      if (available < size_t{tag.size} + kTrailerSize) break;
      p += kTagHeaderSize + tag.size + kTrailerSize;
    }
    return start;
  }

  // The header and onMetaData; flags and numbers are settled in Finish.
  void WriteStart() {
    const uint8_t header[kFileHeaderSize + kTrailerSize] = {'F', 'L', 'V', 1, inputFlags_, 0, 0,
                                                            0,   9,   0,   0, 0,           0};
    output_.Write(header, sizeof header);
    Metadata metadata = BuildMetadata(metadataSource_.data(), metadataSource_.size());
    if (metadata.data.size() > kMaxDataSize) metadata = BuildMetadata(nullptr, 0);
    const uint32_t size = static_cast<uint32_t>(metadata.data.size());
    uint8_t tagHeader[kTagHeaderSize] = {kScriptTag, uint8_t(size >> 16), uint8_t(size >> 8),
                                         uint8_t(size)};
    const uint64_t dataAt = output_.size() + kTagHeaderSize;
    output_.Write(tagHeader, sizeof tagHeader);
    output_.Write(metadata.data.data(), size);
    uint8_t trailer[kTrailerSize];
    WriteU32(trailer, size + kTagHeaderSize);
    output_.Write(trailer, sizeof trailer);
    durationAt_ = dataAt + metadata.durationAt;
    filesizeAt_ = dataAt + metadata.filesizeAt;
    metadataSource_ = {};
  }

  void CopyTags(bool lastInput) {
    for (;;) {
      if (!Fill(kTagHeaderSize)) {
        if (pos_ == end_) break;
        throw MediaError(name_ + ": truncated tag at byte " + std::to_string(Offset()) +
                         " (the file ends inside its header)");
      }
      const TagHeader header = ReadTagHeader(buffer_.get() + pos_);
      const size_t total = kTagHeaderSize + header.size + kTrailerSize;
      if (Offset() + total > fileSize_)
        throw MediaError(name_ + ": the tag at byte " + std::to_string(Offset()) + " claims " +
                         std::to_string(header.size) + " bytes of data, but only " +
                         std::to_string(fileSize_ - Offset()) +
                         " bytes are left (a truncated or damaged file)");
      if (!Fill(total))
        throw MediaError(name_ + ": the file ends inside the tag at byte " +
                         std::to_string(Offset()));
      uint8_t* tag = buffer_.get() + pos_;
      if (const std::optional<int64_t> timestamp = Place(header, tag + kTagHeaderSize, lastInput)) {
        WriteTimestamp(tag, static_cast<uint32_t>(*timestamp));
        WriteU32(tag + kTagHeaderSize + header.size, kTagHeaderSize + header.size);
        Keep(total);
      }
      pos_ += total;
    }
    Flush();
  }

  // The tag's timestamp in the output, or nothing when the tag is left out.
  std::optional<int64_t> Place(const TagHeader& header, const uint8_t* data, bool lastInput) {
    if (header.type == kScriptTag) {
      if (IsOnMetaData(data, header.size)) return std::nullopt;  // ours is written already
      return Clamp(kScript, header.timestamp);
    }
    if ((header.type != kAudioTag && header.type != kVideoTag) || header.size == 0)
      return std::nullopt;
    const Kind kind = header.type == kAudioTag ? kAudio : kVideo;
    if (!allowed_[kind]) return std::nullopt;
    const AvTag av =
        kind == kAudio ? InspectAudio(data, header.size) : InspectVideo(data, header.size);
    CheckCodec(kind, av.codec);
    if (av.role == Role::kConfig) {
      std::vector<uint8_t>& config = config_[kind];
      if (config.size() == header.size && std::equal(config.begin(), config.end(), data))
        return std::nullopt;
      config.assign(data, data + header.size);
    }
    // An end of sequence in mid-file could make a player stop there.
    if (av.role == Role::kEnd && !lastInput) return std::nullopt;
    const int64_t timestamp = Clamp(kind, header.timestamp);
    if (av.role == Role::kFrame) {
      // FLV has no durations: the stream's last step stands in for the last frame's.
      if (inputLast_[kind] >= 0 && timestamp > inputLast_[kind])
        step_[kind] = timestamp - inputLast_[kind];
      inputLast_[kind] = timestamp;
      const int64_t pts = timestamp + av.compositionOffset;
      joinedEnd_ = std::max(joinedEnd_, std::max(timestamp, pts) + step_[kind]);
    }
    written_[kind] = true;
    return timestamp;
  }

  // Moves a timestamp onto the joined timeline, never before the stream's previous one.
  int64_t Clamp(Kind kind, uint32_t timestamp) {
    const int64_t placed = std::max(int64_t{timestamp} + shift_, lastTimestamp_[kind]);
    if (placed > std::numeric_limits<int32_t>::max())
      throw MediaError(name_ + ": the joined timestamps run past what FLV can hold");
    lastTimestamp_[kind] = placed;
    return placed;
  }

  void CheckCodec(Kind kind, uint32_t codec) {
    if (!codec_[kind]) {
      codec_[kind] = codec;
    } else if (*codec_[kind] != codec) {
      throw MediaError(name_ + ": its " + (kind == kAudio ? "audio" : "video") + " codec is " +
                       CodecText(codec) + ", the first input's is " + CodecText(*codec_[kind]));
    }
  }

  static std::string CodecText(uint32_t codec) {
    if (codec < 16) return "FLV codec " + std::to_string(codec);
    std::string text;
    for (const int shift : {24, 16, 8, 0}) text += static_cast<char>(codec >> shift);
    return text;
  }

  // Adds the tag at pos_ to the bytes to write; neighbouring tags go out in one write.
  void Keep(size_t size) {
    if (pendingEnd_ != pos_) {
      Flush();
      pendingBegin_ = pos_;
    }
    pendingEnd_ = pos_ + size;
  }

  void Flush() {
    if (pendingEnd_ > pendingBegin_)
      output_.Write(buffer_.get() + pendingBegin_, pendingEnd_ - pendingBegin_);
    pendingBegin_ = pendingEnd_ = std::numeric_limits<size_t>::max();
  }

  void Finish() {
    const uint8_t flags = (written_[kAudio] ? kHasAudio : 0) | (written_[kVideo] ? kHasVideo : 0);
    output_.Patch(4, &flags, 1);
    uint8_t number[8];
    WriteDouble(number, static_cast<double>(joinedEnd_) / 1000);
    output_.Patch(durationAt_, number, sizeof number);
    WriteDouble(number, static_cast<double>(output_.size()));
    output_.Patch(filesizeAt_, number, sizeof number);
    output_.Close();
  }

  std::unique_ptr<uint8_t[]> buffer_;
  OutputFile output_;
  Progress& progress_;

  // The input being read; buffer_[pos_, end_) is unread, buffer_[0] is at bufferOffset_.
  std::string name_;
  size_t index_ = 0;
  FileDescriptor input_;
  uint64_t fileSize_ = 0;
  uint64_t bufferOffset_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  uint8_t inputFlags_ = 0;
  size_t pendingBegin_ = std::numeric_limits<size_t>::max();
  size_t pendingEnd_ = std::numeric_limits<size_t>::max();

  // The joined timeline, in milliseconds.
  int64_t shift_ = 0;      // added to the current input's timestamps
  int64_t joinedEnd_ = 0;  // the furthest frame end so far
  int64_t lastTimestamp_[3] = {};
  int64_t inputLast_[2] = {-1, -1};  // the current input's last frame, per stream
  int64_t step_[2] = {};

  bool allowed_[2] = {true, true};
  bool written_[2] = {};
  std::optional<uint32_t> codec_[2];
  std::vector<uint8_t> config_[2];  // the decoder configuration in force
  std::vector<uint8_t> metadataSource_;
  uint64_t durationAt_ = 0;
  uint64_t filesizeAt_ = 0;
};

}  // namespace

bool IsFlvFile(const std::string& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char signature[3];
  return fd.get() >= 0 && ::read(fd.get(), signature, sizeof signature) == sizeof signature &&
         std::memcmp(signature, "FLV", 3) == 0;
}

void JoinFlvTags(const std::vector<std::string>& inputs, const std::string& outputPath,
                 Progress& progress) {
  if (inputs.empty()) throw MediaError("no input files");
  TagJoiner(outputPath, progress).Join(inputs);
}

}  // namespace media
