#include "data/streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/sys/paths.h"

namespace {
constexpr size_t kReadBufferSize = 16 * 1024;
}

void TStream::Seek(int64_t position) {
  if (position < 0) throw EReadError("Stream seek error");
  position_ = position;
}

// A request longer than what remains fails before any byte moves, so the position is unchanged. A
// short Read, as after an I/O error, throws with the position already past what was read. A zero
// count returns before the buffer is touched.
void TStream::ReadBuffer(void* buffer, size_t count) {
  if (count == 0) return;
  if (static_cast<uint64_t>(Remaining()) < count || Read(buffer, count) != count)
    throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (count == 0) return;
  if (Write(buffer, count) != count) throw EWriteError("Stream write error");
}

uint8_t TStream::ReadU8() {
  uint8_t b;
  ReadBuffer(&b, 1);
  return b;
}

uint16_t TStream::ReadU16() {
  uint8_t b[2];
  ReadBuffer(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

int32_t TStream::ReadI32() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  // Each byte is widened to unsigned first, because shifting a promoted int by 24 could run into
  // its sign bit. FF FF FF FF yields -1.
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                              uint32_t(b[3]) << 24);
}

double TStream::ReadF64() {
  uint8_t b[8];
  ReadBuffer(b, 8);
  return ByteReader(b, 8).F64();
}

std::vector<uint8_t> TStream::ReadBytes(size_t count) {
  if (static_cast<uint64_t>(Remaining()) < count) throw EReadError("Stream read error");
  std::vector<uint8_t> bytes(count);
  ReadBuffer(bytes.data(), count);
  return bytes;
}

std::string TStream::ReadFixedString(size_t count) {
  if (static_cast<uint64_t>(Remaining()) < count) throw EReadError("Stream read error");
  std::string s(count, '\0');
  ReadBuffer(s.data(), count);
  return s;
}

void TStream::WriteI32(int32_t value) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  WriteBuffer(b, 4);
}

TMemoryStream::TMemoryStream(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  size_t n = static_cast<size_t>(std::min<int64_t>(Remaining(), static_cast<int64_t>(count)));
  if (n) std::memcpy(buffer, data_.data() + position_, n);
  position_ += static_cast<int64_t>(n);
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  size_t end = static_cast<size_t>(position_) + count;
  // A write past the end grows the data and fills any gap with zeros: two bytes written at
  // position 6 of a 4-byte stream make it 8 long, with bytes 4 and 5 zero.
  if (end > data_.size()) data_.resize(end);
  if (count) std::memcpy(data_.data() + position_, buffer, count);
  position_ = static_cast<int64_t>(end);
  return count;
}

TFileStream::TFileStream(const std::string& file_name, uint16_t mode) {
  int flags;
  int lock = LOCK_EX;
  switch (mode) {
    case fmOpenRead:
      flags = O_RDONLY;
      break;
    case fmOpenReadWrite:
      flags = O_RDWR;
      break;
    case fmOpenReadShared:
      flags = O_RDONLY;
      lock = 0;
      break;
    case fmCreate:
      flags = O_RDWR | O_CREAT;
      break;  // truncated once the lock is held
    default:
      throw EFOpenError("Invalid file open mode " + std::to_string(mode));
  }
  const std::string cannot = "Cannot open file \"" + file_name + "\". ";
  // Without blocking: opening a named pipe or a device would otherwise wait for a writer or the
  // hardware, for ever. Only a regular file is data; anything else is refused before use.
  fd_ = ::open(file_name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) throw EFOpenError(cannot + std::strerror(errno));
  auto refuse = [&](const std::string& why) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError(cannot + why);
  };
  struct stat st {};
  if (::fstat(fd_, &st) != 0) refuse(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) refuse("It is a folder, not a file.");
  if (!S_ISREG(st.st_mode)) refuse("It is not a regular file (a pipe, socket or device).");
  const int status = ::fcntl(fd_, F_GETFL);
  if (status < 0 || ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) refuse(std::strerror(errno));
  if (lock && ::flock(fd_, lock | LOCK_NB) != 0)
    refuse(errno == EWOULDBLOCK ? "It is in use by another program." : std::strerror(errno));
  if (mode == fmCreate && (::ftruncate(fd_, 0) != 0 || ::fstat(fd_, &st) != 0)) refuse(std::strerror(errno));
  size_ = st.st_size;
}

bool TFileStream::StillNamedBy(const std::string& file_name) const {
  struct stat opened {
  }, named{};
  return ::fstat(fd_, &opened) == 0 && ::stat(file_name.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count && position_ < size_) {
    int64_t offset = position_ - buffer_start_;
    // Outside the buffered window the buffer is refilled from the current position. With bytes 0
    // to 16383 buffered, a 10-byte read at 16380 copies 4, refills at 16384 and copies 6.
    if (offset < 0 || offset >= static_cast<int64_t>(buffer_length_)) {
      // Large remainders go straight into the caller's memory and leave the buffer as it was.
      if (count - done >= kReadBufferSize) {
        ssize_t n = ::pread(fd_, out + done, count - done, position_);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
        position_ += n;
        continue;
      }
      buffer_.resize(kReadBufferSize);
      ssize_t n = ::pread(fd_, buffer_.data(), kReadBufferSize, position_);
      if (n <= 0) break;
      buffer_start_ = position_;
      buffer_length_ = static_cast<size_t>(n);
      offset = 0;
    }
    size_t n = std::min(count - done, buffer_length_ - static_cast<size_t>(offset));
    std::memcpy(out + done, buffer_.data() + offset, n);
    done += n;
    position_ += static_cast<int64_t>(n);
  }
  return done;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  // The write may change bytes that are buffered, so the next read must fetch them again.
  buffer_length_ = 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(fd_, in + done, count - done, position_);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
    position_ += n;
  }
  size_ = std::max(size_, position_);
  return done;
}

// Takes no lock, so a file that is held exclusively can still be read. The length is fixed at
// opening; if the file shrinks before the read ends, EReadError is thrown.
std::vector<uint8_t> ReadWholeFile(const std::string& file_name) {
  TFileStream file(file_name, fmOpenReadShared);
  return file.ReadBytes(static_cast<size_t>(file.Size()));
}

void WriteWholeFile(const std::string& file_name, const std::vector<uint8_t>& bytes) {
  if (!platform::WriteFileDurably(file_name, bytes.data(), bytes.size()))
    throw EWriteError("Cannot write file \"" + file_name + "\"");
}
