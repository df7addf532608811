/*
 * Checks how sound files become 16-bit samples and which error text a refused file gives. The WAV
 * tests build their input in memory: a WavParts value describes the file, wav() turns it into
 * bytes, and parseWav reads them back, so a test can spoil one property and leave the others
 * valid. The remaining tests go through loadClipFile with real paths, or hand raw bytes to
 * decodeOgg.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip.h"

using namespace grit;

namespace {

// The defaults describe a valid mono 16-bit PCM header, and tests override single fields by name.
// Designated initializers must follow declaration order, so moving a field here can stop the
// callers from compiling.
struct WavParts {
    uint16_t format = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    std::string data;
    bool withFmt = true, withData = true;
    std::string extraChunk;   // inserted before fmt
    int64_t dataSizeLie = 0;  // added to the declared data size
};

// Writes the low byte first, as RIFF requires, whatever the byte order of the host: 0x1234 becomes
// 34 12.
void put16(std::string& s, uint16_t v) {
    s.append({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)});
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v));
    put16(s, static_cast<uint16_t>(v >> 16));
}

std::string wav(const WavParts& w) {
    std::string body = "WAVE" + w.extraChunk;
    if (w.withFmt) {
        body += "fmt ";
        put32(body, 16);
        put16(body, w.format);
        put16(body, w.channels);
        put32(body, w.rate);
        // Bytes per second, then bytes per frame: the defaults give 22050 * 1 * 16 / 8 = 44100 and
        // 2.
        put32(body, w.rate * w.channels * w.bits / 8);
        put16(body, static_cast<uint16_t>(w.channels * w.bits / 8));
        put16(body, w.bits);
    }
    if (w.withData) {
        body += "data";
        // Only the declared size is changed; the bytes and the RIFF size stay true. Three samples
        // with a lie of 1000 declare 1006 bytes but supply 6.
        put32(body, static_cast<uint32_t>(w.data.size() + w.dataSizeLie));
        body += w.data;
    }
    std::string out = "RIFF";
    put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

std::string pcm16(std::initializer_list<int16_t> v) {
    std::string s;
    // The cast keeps the two's complement bits, so -1000 becomes 0xFC18 and is stored as 18 FC.
    for (int16_t x : v)
        put16(s, static_cast<uint16_t>(x));
    return s;
}

TEST(WavParser, ReadsTheSampleFormats) {
    AudioClip c;
    std::string error;
    ASSERT_TRUE(parseWav(wav({.data = pcm16({0, 1000, -1000, 32767})}), c, error)) << error;
    EXPECT_EQ(c.samples, (std::vector<int16_t>{0, 1000, -1000, 32767}));
    EXPECT_EQ(c.sampleRate, 22050);

    // 8-bit samples are unsigned around 128, so 0x80 gives 0, 0xFF gives 127 * 256 and 0x00 gives
    // -32768. The explicit length 3 is needed because the last byte is a zero, which would
    // otherwise end the string early.
    ASSERT_TRUE(parseWav(wav({.bits = 8, .data = std::string("\x80\xFF\x00", 3)}), c, error))
        << error;
    EXPECT_EQ(c.samples, (std::vector<int16_t>{0, 127 << 8, -32768}));

    // Format 3 is IEEE float. 0.5 * 32767 = 16383.5 is cut to 16383, and -2 is clamped to -1,
    // which gives -32767 and not -32768.
    float f[2] = {0.5f, -2.0f};  // out of range clamps
    ASSERT_TRUE(
        parseWav(wav({.format = 3, .bits = 32, .data = std::string(reinterpret_cast<char*>(f), 8)}),
                 c, error));
    EXPECT_EQ(c.samples, (std::vector<int16_t>{16383, -32767}));

    // Stereo keeps whole frames only; an odd unknown chunk before fmt is skipped with its pad.
    std::string odd = "junk";
    // The declared size is 3 without the pad byte; a parser that ignored the pad would look for
    // the fmt chunk one byte too early.
    put32(odd, 3);
    odd += "abc";
    odd += '\0';
    ASSERT_TRUE(
        parseWav(wav({.channels = 2, .data = pcm16({1, 2, 3, 4, 5}), .extraChunk = odd}), c, error))
        << error;
    // Five samples at two per frame make two whole frames, and the fifth sample is dropped.
    EXPECT_EQ(c.channels, 2);
    EXPECT_EQ(c.frames(), 2u);
    EXPECT_EQ(c.samples, (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST(WavParser, RejectsBrokenFilesWithAReason) {
    struct Case {
        std::string bytes;
        const char* why;
    };
    // The last case keeps 30 bytes of this: 12 of RIFF header, 8 of chunk header and only 10 of
    // the 16 fmt bytes.
    std::string valid = wav({.data = pcm16({1, 2})});
    std::vector<Case> cases = {
        {"", "not a RIFF"},
        {"RIFF\x10\0\0\0WAVX", "not a RIFF"},
        {wav({.data = pcm16({1}), .withFmt = false}), "no fmt"},
        {wav({.withData = false}), "no data"},
        {wav({.format = 2, .data = pcm16({1})}), "unsupported sample format"},
        {wav({.channels = 6, .data = pcm16({1})}), "channel count"},
        {wav({.rate = 0, .data = pcm16({1})}), "sample rate"},
        {valid.substr(0, 30), "fmt"},  // cut inside the fmt chunk
    };
    // Clip and error are fresh for each case, so a message left by an earlier one cannot satisfy
    // the check.
    for (const Case& c : cases) {
        AudioClip clip;
        std::string error;
        EXPECT_FALSE(parseWav(c.bytes, clip, error)) << c.why;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    // A data chunk that claims more than the file holds keeps what arrived.
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(parseWav(wav({.data = pcm16({7, 8, 9}), .dataSizeLie = 1000}), clip, error));
    EXPECT_EQ(clip.samples, (std::vector<int16_t>{7, 8, 9}));
}

TEST(OggDecoder, DecodesVorbisAndRejectsGarbage) {
    AudioClip c;
    std::string error;
    ASSERT_TRUE(loadClipFile(std::string(GRITLINE_SOURCE_DIR) + "/tests/engine/audio/data/tone.ogg",
                             c, error))
        << error;
    EXPECT_EQ(c.channels, 1);
    EXPECT_EQ(c.sampleRate, 22050);
    // Vorbis is lossy, so length and loudness are checked within bounds and not sample by sample.
    EXPECT_NEAR(c.length(), 0.5, 0.01);
    int16_t peak = 0;
    for (int16_t s : c.samples)
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    EXPECT_GT(peak, 10000);  // a real tone, not silence
    // The right first four bytes alone are not enough to be accepted.
    EXPECT_FALSE(decodeOgg("OggS but not really", c, error));
    EXPECT_FALSE(decodeOgg("", c, error));
}

TEST(ShippedSounds, EveryGeneratedSoundLoads) {
    namespace fs = std::filesystem;
    int count = 0;
    for (const auto& e :
         fs::directory_iterator(std::string(GRITLINE_SOURCE_DIR) + "/content/sounds")) {
        if (e.path().extension() != ".wav") continue;
        AudioClip c;
        std::string error;
        EXPECT_TRUE(loadClipFile(e.path().string(), c, error)) << e.path() << ": " << error;
        EXPECT_EQ(c.channels, 1) << e.path();
        EXPECT_EQ(c.sampleRate, 22050) << e.path();
        EXPECT_GT(c.length(), 0.03) << e.path();
        EXPECT_LE(c.length(), 8.0) << e.path();
        ++count;
    }
    // Without a minimum count, a folder with no .wav files would pass, since the loop would check
    // nothing.
    EXPECT_GE(count, 30);
}

TEST(ClipFiles, UnknownTypesAndMissingFilesSayWhy) {
    AudioClip c;
    std::string error;
    EXPECT_FALSE(loadClipFile("/nonexistent/x.wav", c, error));
    EXPECT_NE(error.find("/nonexistent/x.wav: cannot open (No such file"), std::string::npos)
        << error;
    EXPECT_FALSE(
        loadClipFile(std::string(GRITLINE_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf", c, error));
    EXPECT_NE(error.find("unknown sound file type"), std::string::npos);
}

}  // namespace

namespace {

TEST(ClipFiles, DevicesAndFoldersAreRefused) {
    AudioClip c;
    std::string error;
    EXPECT_FALSE(loadClipFile("/dev/zero.wav", c, error));  // no such file
    // Reading this device never reaches an end, so it has to be refused by its file type and not
    // by its content.
    EXPECT_FALSE(loadClipFile("/dev/zero", c, error));
    EXPECT_EQ(error, "/dev/zero: not a regular file");
    const std::string folder = std::string(GRITLINE_SOURCE_DIR) + "/content/sounds";
    EXPECT_FALSE(loadClipFile(folder, c, error));
    EXPECT_EQ(error, folder + ": not a regular file");
}

}  // namespace
