// Decoding sound files (WAV, Ogg Vorbis) into PCM clips.
#include "engine/audio/audio_clip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/core/files.h"

namespace grit {

namespace {

// Decodes WAV and Ogg Vorbis data with one or two channels into interleaved 16-bit samples.
// loadClipFile reads the bytes, and decodeClip picks parseWav or decodeOgg by file extension. Ogg
// data goes through callbacks that present the memory block to vorbisfile as a seekable file. A
// failure returns false with a message in error, and the clip may then be partly filled.
constexpr size_t kMaxClipBytes = 256u << 20;  // far above any sound we ship

// Reads bytes as unsigned so values above 127 do not sign-extend. The top byte is widened first,
// as shifting it by 24 in an int could overflow. Bytes 44 AC 00 00 (hex) give 44100.
uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

}  // namespace

// Walks the chunks and stops at "data", so "fmt " has to come before it. The comma expressions set
// the message and return false in one statement.
bool parseWav(std::string_view bytes, AudioClip& out, std::string& error) {
    if (bytes.size() > kMaxClipBytes) return error = "file too large", false;
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return error = "not a RIFF/WAVE file", false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFmt = false;
    std::string_view data;
    bool haveData = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        std::string_view id = bytes.substr(pos, 4);
        uint64_t size = le32(bytes.data() + pos + 4);
        size_t body = pos + 8;
        size_t available = bytes.size() - body;
        if (id == "fmt ") {
            // Sixteen bytes are needed because the bit depth is read from offsets 14 and 15.
            if (size < 16 || size > available) return error = "broken fmt chunk", false;
            const char* f = bytes.data() + body;
            format = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            bits = le16(f + 14);
            if (format == 0xFFFE && size >= 26) format = le16(f + 24);  // extensible: sub-format
            haveFmt = true;
        } else if (id == "data") {
            if (size > available) size = available;  // a cut-off file keeps what arrived
            data = bytes.substr(body, size);
            haveData = true;
            break;
        }
        if (size > available) return error = "chunk runs past the end of the file", false;
        // An odd size skips one extra byte: a 5-byte chunk advances by 6.
        pos = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFmt) return error = "no fmt chunk", false;
    if (!haveData) return error = "no data chunk", false;
    if (channels < 1 || channels > 2)
        return error = "unsupported channel count " + std::to_string(channels), false;
    if (rate < 1000 || rate > 384000)
        return error = "unsupported sample rate " + std::to_string(rate), false;
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    if (!pcm && !flt)
        return error = "unsupported sample format " + std::to_string(format) + "/" +
                       std::to_string(bits) + " bits",
               false;
    size_t bytesPerSample = bits / 8;
    size_t count = data.size() / bytesPerSample;
    // For 16-bit stereo, 15 bytes hold 7 samples, trimmed to 6 so that left and right stay paired.
    count -= count % channels;  // whole frames only
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    out.samples.resize(count);
    const char* d = data.data();
    for (size_t i = 0; i < count; ++i) {
        const char* s = d + i * bytesPerSample;
        int16_t v = 0;
        if (flt) {
            float f;
            std::memcpy(&f, s, 4);
            // clamp would let a NaN through, and converting it to an integer is undefined.
            if (!(f == f)) f = 0;  // NaN
            v = static_cast<int16_t>(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            v = static_cast<int16_t>((static_cast<uint8_t>(s[0]) - 128) << 8);
        } else if (bits == 16) {
            v = static_cast<int16_t>(le16(s));
        } else if (bits == 24) {
            // Keeps the upper two of three little-endian bytes, dropping the lowest; the 32-bit
            // case below skips two bytes in the same way.
            v = static_cast<int16_t>(le16(s + 1));
        } else {
            v = static_cast<int16_t>(le16(s + 2));
        }
        out.samples[i] = v;
    }
    return true;
}

namespace {
// A read position over borrowed bytes. pos never exceeds the size, which memRead needs for its
// subtraction not to wrap.
struct MemoryFile {
    std::string_view bytes;
    size_t pos = 0;
};
size_t memRead(void* ptr, size_t size, size_t n, void* src) {
    auto* m = static_cast<MemoryFile*>(src);
    size_t want = size * n;
    size_t got = std::min(want, m->bytes.size() - m->pos);
    std::memcpy(ptr, m->bytes.data() + m->pos, got);
    m->pos += got;
    return size ? got / size : 0;
}
// Follows fseek: 0 on success, -1 with the position unchanged when the target lies outside. The
// end itself is a valid target, since vorbisfile seeks there to learn the length.
int memSeek(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemoryFile*>(src);
    int64_t base = whence == SEEK_SET
                       ? 0
                       : (whence == SEEK_CUR ? static_cast<int64_t>(m->pos)
                                             : static_cast<int64_t>(m->bytes.size()));
    int64_t p = base + offset;
    if (p < 0 || p > static_cast<int64_t>(m->bytes.size())) return -1;
    m->pos = static_cast<size_t>(p);
    return 0;
}
long memTell(void* src) {
    return static_cast<long>(static_cast<MemoryFile*>(src)->pos);
}
}  // namespace

bool decodeOgg(std::string_view bytes, AudioClip& out, std::string& error) {
    if (bytes.size() > kMaxClipBytes) return error = "file too large", false;
    MemoryFile mem{bytes, 0};
    OggVorbis_File vf;
    // No close callback is given, because the bytes belong to the caller and there is nothing to
    // close.
    ov_callbacks cb{memRead, memSeek, nullptr, memTell};
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0)
        return error = "not an Ogg Vorbis file", false;
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 2) {
        ov_clear(&vf);
        return error = "unsupported channel count", false;
    }
    out.channels = info->channels;
    out.sampleRate = static_cast<int>(info->rate);
    out.samples.clear();
    char buffer[16384];
    int section = 0;
    const size_t maxSamples = kMaxClipBytes / 2;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. The result is a byte count that may be
        // less than the buffer, 0 at the end, or negative on an error.
        long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) {
            if (n == OV_HOLE) continue;  // a gap in the stream: carry on
            ov_clear(&vf);
            return error = "corrupt Ogg Vorbis data", false;
        }
        size_t count = static_cast<size_t>(n) / 2;
        size_t at = out.samples.size();
        // A small file can decode to a great deal of audio, so decoding stops at the limit and
        // keeps the samples gathered so far.
        if (at + count > maxSamples) break;
        out.samples.resize(at + count);
        std::memcpy(out.samples.data() + at, buffer, count * 2);
    }
    ov_clear(&vf);
    out.samples.resize(out.samples.size() - out.samples.size() % out.channels);
    return true;
}

bool loadClipFile(const std::string& path, AudioClip& out, std::string& error) {
    // Paths come from scene files, which may come from a download: regular files of sane size
    // only (a device would be read forever).
    std::optional<std::string> bytes = files::readFile(path, files::FileKind::Sound, &error);
    if (!bytes) return false;
    return decodeClip(*bytes, path, out, error);
}

// The extension alone picks the decoder, ignoring case: "hit.WAV" goes to parseWav. A path without
// a dot ends in the unknown type error.
bool decodeClip(std::string_view bytes, const std::string& path, AudioClip& out,
                std::string& error) {
    out.name = path;
    auto dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "ogg") return decodeOgg(bytes, out, error);
    if (ext == "wav") return parseWav(bytes, out, error);
    return error = "unknown sound file type '." + ext + "'", false;
}

}  // namespace grit
