/*
 * Parses MPEG-TS packets far enough to list a program's streams. readProgramStreams walks 188-byte
 * packets and gathers the PAT on PID 0 through a Section. It takes the PMT PID of the first
 * non-zero program, then gathers and decodes that PID's section. playerDecodes then judges each
 * entry by its stream type and, for private data, by its registration.
 */
#include "slicing/segment_streams.h"

#include <algorithm>

namespace slicing {
namespace {

constexpr std::size_t packetSize = 188;
constexpr int patPid = 0;

// A section (PAT or PMT) gathered from the payloads of one PID's packets.
struct Section {
  std::vector<unsigned char> bytes;
  bool started = false;

  // Adds one packet's payload; true once the whole section is there.
  bool add(std::span<const unsigned char> payload, bool unitStart) {
    if (unitStart) {
      // payload[0] is the pointer field, the count of bytes before the section begins. A pointer
      // past the payload rejects this start.
      if (payload.empty() || payload[0] + 1u > payload.size()) return false;
      // A new unit start discards whatever was gathered, and continuation packets before any start
      // are ignored.
      bytes.assign(payload.begin() + 1 + payload[0], payload.end());
      started = true;
    } else if (started) {
      bytes.insert(bytes.end(), payload.begin(), payload.end());
    }
    // The 12-bit section_length counts the bytes after the first three, so a section of length 13
    // is whole at 16 bytes.
    return started && bytes.size() >= 3 && bytes.size() >= 3 + length();
  }
  std::size_t length() const { return ((bytes[1] & 0x0Fu) << 8) | bytes[2]; }
  // The section's body after its 8-byte header, without the CRC.
  std::span<const unsigned char> body() const {
    std::size_t end = 3 + length();
    if (end < 12) return {};
    // For length 13, end is 16 and the body is bytes 8 to 11, the last four bytes being the CRC.
    return std::span<const unsigned char>(bytes).subspan(8, end - 4 - 8);
  }
};

int pidOf(std::span<const unsigned char> packet) { return ((packet[1] & 0x1F) << 8) | packet[2]; }

std::span<const unsigned char> payloadOf(std::span<const unsigned char> packet) {
  unsigned control = (packet[3] >> 4) & 3;
  // Bit 0 of the adaptation field control says a payload is present. Bit 1 says an adaptation
  // field precedes it, and that field's first byte is its length.
  if (!(control & 1)) return {};
  std::size_t start = 4;
  if (control & 2) start += 1 + packet[4];
  if (start >= packetSize) return {};
  return packet.subspan(start);
}

std::optional<int> pmtPidOf(const Section& pat) {
  if (pat.bytes[0] != 0x00) return std::nullopt;
  std::span<const unsigned char> entries = pat.body();
  for (std::size_t at = 0; at + 4 <= entries.size(); at += 4) {
    int program = (entries[at] << 8) | entries[at + 1];
    // Each 4-byte entry holds a program number and a 13-bit PID. Program 0 names the network PID
    // and is skipped.
    if (program != 0) return ((entries[at + 2] & 0x1F) << 8) | entries[at + 3];
  }
  return std::nullopt;
}

std::optional<std::vector<TsStream>> streamsOf(const Section& pmt) {
  if (pmt.bytes[0] != 0x02) return std::nullopt;
  std::span<const unsigned char> body = pmt.body();
  if (body.size() < 4) return std::nullopt;
  // PCR_PID and program_info_length open the body, and the program descriptors are skipped.
  std::size_t at = 4 + (((body[2] & 0x0Fu) << 8) | body[3]);
  std::vector<TsStream> streams;
  while (at + 5 <= body.size()) {
    TsStream stream{body[at], ""};
    std::size_t infoLength = ((body[at + 3] & 0x0Fu) << 8) | body[at + 4];
    std::size_t info = at + 5, infoEnd = std::min(info + infoLength, body.size());
    while (info + 2 <= infoEnd) {
      unsigned tag = body[info], length = body[info + 1];
      // Tag 0x05 is the registration descriptor, and its first four bytes are the format
      // identifier.
      if (tag == 0x05 && length >= 4 && info + 6 <= infoEnd) {
        stream.registration.assign(body.begin() + info + 2, body.begin() + info + 6);
      }
      info += 2 + length;
    }
    streams.push_back(std::move(stream));
    at = infoEnd;
  }
  return streams;
}

}  // namespace

std::optional<std::vector<TsStream>> readProgramStreams(std::span<const unsigned char> packets) {
  Section pat, pmt;
  std::optional<int> pmtPid;
  for (std::size_t at = 0; at + packetSize <= packets.size(); at += packetSize) {
    std::span<const unsigned char> packet = packets.subspan(at, packetSize);
    if (packet[0] != 0x47) return std::nullopt;
    int pid = pidOf(packet);
    bool unitStart = packet[1] & 0x40;
    if (!pmtPid && pid == patPid && pat.add(payloadOf(packet), unitStart)) {
      pmtPid = pmtPidOf(pat);
      if (!pmtPid) return std::nullopt;
    } else if (pmtPid && pid == *pmtPid && pmt.add(payloadOf(packet), unitStart)) {
      return streamsOf(pmt);
    }
  }
  return std::nullopt;
}

bool playerDecodes(const TsStream& stream) {
  switch (stream.streamType) {
    case 0x01:  // MPEG-1 video
    case 0x02:  // MPEG-2 video
    case 0x03:  // MPEG-1 audio (MP3)
    case 0x04:  // MPEG-2 audio
    case 0x0F:  // AAC (ADTS)
    case 0x10:  // MPEG-4 Part 2 video
    case 0x11:  // AAC (LATM)
    case 0x1B:  // H.264
    case 0x24:  // HEVC
    case 0x81:  // AC-3
    case 0x87:  // E-AC-3
      return true;
    case 0x06:  // private data: only what its registration names
      return stream.registration == "Opus" || stream.registration == "AC-3" ||
             stream.registration == "EAC3";
    default:
      return false;
  }
}

}  // namespace slicing
