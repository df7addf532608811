// Makes the game's placeholder sounds from code, so content/ holds only sounds we made.
// Every sound is a few lines of synthesis (noise, filtered noise, swept tones, envelopes) with
// a fixed seed: running it again writes the same files. Output: mono, 22050 Hz, 16-bit WAV.
//
//   soundgen [OUT_DIR]            writes every sound (default: content/sounds of the tree)
//   soundgen --ogg-tone FILE      writes a short Ogg Vorbis tone (the audio tests' fixture)
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Used both to turn seconds into samples and in the file headers, so pitch and length stay right
// if it changes. Tones and cutoffs have to stay below half of it, 11025 Hz.
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

using Buffer = std::vector<float>;

/// xorshift32: small, fast, the same everywhere.
struct Rng {
    // Must not be zero: xorshift maps zero to itself and would give the same value for ever, hence
    // the replacement seed.
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    // Each call moves the state on, so the order of draws is part of a sound. An extra draw
    // changes all the noise that follows it in that sound.
    float next() {  // [-1, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

// Gives each sound its own seed from its name, so renaming a sound changes its noise. The cast
// makes the result the same whether char is signed or not.
uint32_t seedOf(const std::string& name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Rounds to the nearest sample for lengths of zero or more: 0.045 s is 992.25, giving 992.
int samples(double seconds) {
    return static_cast<int>(seconds * kRate + 0.5);
}

/// One-pole low-pass over a whole buffer.
void lowpass(Buffer& b, double cutoffHz) {
    // The share of the gap to the input that the output closes per sample. At 1200 Hz it is 1 -
    // exp(-0.342) = 0.29; a higher cutoff brings it nearer to 1, which lets more through.
    double a = 1.0 - std::exp(-kTau * cutoffHz / kRate);
    double y = 0;
    for (float& x : b)
        x = static_cast<float>(y += a * (x - y));
}

/// One-pole high-pass.
void highpass(Buffer& b, double cutoffHz) {
    // What the low-pass keeps is subtracted from the input, so a copy is needed: b must still hold
    // the original samples.
    Buffer low = b;
    lowpass(low, cutoffHz);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] -= low[i];
}

/// Exponential decay envelope with a short linear attack.
float env(double t, double attack, double decay) {
    // Both branches meet at 1 when t equals attack, so there is no step. An attack of 0 skips this
    // line and its division. After that the level falls to 37 % with every decay seconds.
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / decay));
}

// Takes exactly one draw per sample, so changing the length of one noise shifts the draws of the
// ones made after it.
Buffer noise(Rng& r, double seconds) {
    Buffer b(samples(seconds));
    for (float& x : b)
        x = r.next();
    return b;
}

// Adds, growing the target when needed, so an empty buffer is a fine start. The offset is in
// samples, not seconds, and must not be negative. Sums may pass 1 here; normalize brings them back
// at the end.
void mix(Buffer& into, const Buffer& add, float gain = 1, int offset = 0) {
    if (into.size() < add.size() + offset) into.resize(add.size() + offset, 0);
    for (size_t i = 0; i < add.size(); ++i)
        into[i + offset] += add[i] * gain;
}

/// A tone whose frequency glides from f0 to f1 (exponentially) over its length.
Buffer sweep(
    double seconds, double f0, double f1, double attack, double decay,
    std::function<double(double)> wave = [](double p) { return std::sin(p); }) {
    Buffer b(samples(seconds));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Equal times give equal pitch ratios: from 110 to 45 Hz the midpoint is about 70 Hz, not
        // 77.5. f0 and f1 must be above zero; equal values hold the note steady.
        double f = f0 * std::pow(f1 / f0, t / seconds);
        // The phase is summed step by step because f changes: computing it as f * t would bend the
        // glide away from the wanted frequencies.
        phase += kTau * f / kRate;
        b[i] = static_cast<float>(wave(phase)) * env(t, attack, decay);
    }
    // Notes are cut at their length: end them smoothly so they do not click.
    size_t n = std::min(b.size(), static_cast<size_t>(samples(0.01)));
    // Counts back from the end: the last sample is multiplied by 0, the ones before it by slowly
    // rising factors. Without this the first coin note would stop dead at about 21 % of its peak.
    for (size_t i = 0; i < n; ++i)
        b[b.size() - 1 - i] *= static_cast<float>(i) / n;
    return b;
}

// Like the other wave functions, takes a phase in radians that may run over many turns. Its level
// is 0.6, not 1, which puts its RMS near a sine's 0.71.
double square(double p) {
    return std::sin(p) >= 0 ? 0.6 : -0.6;
}
// Starts at its peak: phase 0 gives 1, half a turn gives -1. The envelope's attack hides that
// start. The phase must not be negative, since fmod keeps the sign.
double triangle(double p) {
    double x = std::fmod(p / kTau, 1.0);
    return 4 * std::fabs(x - 0.5) - 1;
}
// Climbs from -1 towards 1 over each turn and then drops back; the phase must not be negative here
// either.
double saw(double p) {
    return 2 * std::fmod(p / kTau, 1.0) - 1;
}

// Time counts from the start of this buffer, so shape a layer before mixing it in at an offset.
void shape(Buffer& b, double attack, double decay) {
    for (size_t i = 0; i < b.size(); ++i)
        b[i] *= env(static_cast<double>(i) / kRate, attack, decay);
}

// The same end ramp as in sweep, with a chosen length. A buffer shorter than the fade is ramped
// over its whole length.
void fadeOut(Buffer& b, double seconds) {
    size_t n = std::min(b.size(), static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < n; ++i)
        b[b.size() - 1 - i] *= static_cast<float>(i) / n;
}

// Scales quiet buffers up as well as loud ones down, so the gains inside a sound only set the
// balance of its layers. Silence is left alone, which avoids dividing by zero.
void normalize(Buffer& b, float peak = 0.89f) {
    float m = 0;
    for (float x : b)
        m = std::max(m, std::fabs(x));
    if (m > 0)
        for (float& x : b)
            x *= peak / m;
}

// --- Sounds -------------------------------------------------------------------------------

Buffer click(Rng& r, double f) {
    // The tone drops by 30 % as it fades, from 1800 to 1260 Hz for ui_click, with a 20 ms hiss on
    // top for the attack.
    Buffer b = sweep(0.06, f, f * 0.7, 0.001, 0.012);
    Buffer n = noise(r, 0.02);
    highpass(n, 3000);
    shape(n, 0.0005, 0.004);
    mix(b, n, 0.4f);
    return b;
}

/// A gun: a bright crack, a filtered body of noise and a low thump, each with its own decay.
Buffer gunshot(Rng& r, double seconds, double bodyCutoff, double thumpHz, double tail) {
    Buffer crack = noise(r, 0.03);
    highpass(crack, 2500);
    shape(crack, 0.0005, 0.006);
    Buffer body = noise(r, seconds);
    // Two one-pole filters in a row cut the highs more steeply than one can.
    lowpass(body, bodyCutoff);
    lowpass(body, bodyCutoff * 1.5);
    shape(body, 0.001, tail);
    // The thump lasts a quarter of a second at most, however long the tail. For the pistol it
    // falls from 160 to 64 Hz.
    Buffer thump = sweep(std::min(seconds, 0.25), thumpHz, thumpHz * 0.4, 0.001, 0.05);
    // The body is mixed in first and gives the result its full length; crack and thump lie over
    // its start.
    Buffer out;
    mix(out, body, 2.0f);
    mix(out, crack, 0.8f);
    mix(out, thump, 0.9f);
    fadeOut(out, 0.02);
    return out;
}

Buffer impact(Rng& r, double cutoff, double ringHz, double ringDecay) {
    Buffer b = noise(r, 0.25);
    lowpass(b, cutoff);
    shape(b, 0.0005, 0.025);
    // A ringHz of 0 means no ring. The test is needed as well as handy: sweep would divide 0 by 0.
    if (ringHz > 0) mix(b, sweep(0.25, ringHz, ringHz * 0.98, 0.0005, ringDecay), 0.35f);
    fadeOut(b, 0.02);
    return b;
}

Buffer punch(Rng& r, double weight) {
    Buffer b = sweep(0.18, 120 * weight, 50 * weight, 0.002, 0.04);
    Buffer n = noise(r, 0.12);
    lowpass(n, 1800);
    shape(n, 0.001, 0.02);
    mix(b, n, 0.8f);
    fadeOut(b, 0.02);
    return b;
}

// The ground under a step. The name becomes part of the file name, and a ringHz of 0 leaves the
// ring out.
struct Surface {
    const char* name;
    double low, high;  // band of the scuff noise
    double decay;
    double ringHz;  // metal and wood ring a little
};

// Two scuffs, heel and then toe, each noise cut to the band from low to high. The variant moves
// the upper edge and the ring's pitch together: at 0.85 metal goes from 4000 to 3400 Hz and its
// ring from 1250 to 1062.5 Hz.
Buffer footstep(Rng& r, const Surface& s, double variant) {
    Buffer heel = noise(r, 0.16);
    lowpass(heel, s.high * variant);
    highpass(heel, s.low);
    shape(heel, 0.002, s.decay);
    Buffer toe = noise(r, 0.12);
    lowpass(toe, s.high * 0.8 * variant);
    highpass(toe, s.low);
    shape(toe, 0.002, s.decay * 0.7);
    Buffer out;
    mix(out, heel);
    // The toe lands 45 ms after the heel and ends after it (0.165 s against 0.16 s), so mix
    // lengthens the buffer a little.
    mix(out, toe, 0.6f, samples(0.045));
    if (s.ringHz > 0)
        mix(out, sweep(0.15, s.ringHz * variant, s.ringHz * variant, 0.001, 0.03), 0.15f);
    fadeOut(out, 0.02);
    return out;
}

Buffer explosion(Rng& r, double seconds, double cutoff) {
    Buffer b = noise(r, seconds);
    lowpass(b, cutoff);
    lowpass(b, cutoff);
    // The decays are shares of the whole length, so a short and a long explosion die away in the
    // same proportion.
    shape(b, 0.005, seconds * 0.25);
    Buffer boom = sweep(seconds * 0.6, 70, 28, 0.003, seconds * 0.2);
    mix(b, boom, 0.7f);
    Buffer crackle = noise(r, seconds * 0.5);
    highpass(crackle, 2000);
    // One more draw per sample works as a gate: values above 0.92 come up about 4 % of the time
    // and pass in full, the rest at a twentieth. That breaks the hiss into separate crackles.
    for (size_t i = 0; i < crackle.size(); ++i)
        crackle[i] *= (r.next() > 0.92f ? 1.0f : 0.05f) *
                      env(static_cast<double>(i) / kRate, 0.01, seconds * 0.15);
    mix(b, crackle, 0.3f, samples(0.05));
    fadeOut(b, 0.1);
    return b;
}

/// One second of a running engine; whole-hertz partials so the end meets the start.
Buffer engineLoop() {
    Buffer b(kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Swings the level between 0.2 and 1 thirty times a second, for the throb of the engine.
        double firing = 0.6 + 0.4 * std::sin(kTau * 30 * t);
        // The 181 Hz partial lies 1 Hz from the saw's third harmonic at 180 Hz. They beat once a
        // second, exactly the length of the loop, so a change to either must keep whole hertz.
        double v = 0.6 * saw(kTau * 60 * t) + 0.3 * std::sin(kTau * 120 * t) +
                   0.15 * std::sin(kTau * 181 * t);
        b[i] = static_cast<float>(v * firing);
    }
    return b;
}

Buffer coin() {
    Buffer b = sweep(0.08, 988, 988, 0.002, 0.05, square);
    // The second note, a fourth higher, enters at 70 ms while the first is still sounding until 80
    // ms.
    mix(b, sweep(0.35, 1319, 1319, 0.002, 0.12, square), 1.0f, samples(0.07));
    return b;
}

/// Two tones alternating twice a second, looping seamlessly over one second.
Buffer alarm() {
    Buffer b(kRate);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Each quarter second holds a whole number of cycles, 220 at 880 Hz and 165 at 660 Hz, so
        // the wave is back near phase 0 at each switch and at the loop's seam. Other pitches
        // should keep that.
        double f = std::fmod(t, 0.5) < 0.25 ? 880 : 660;
        phase += kTau * f / kRate;
        b[i] = static_cast<float>(square(phase) * 0.8 + 0.2 * std::sin(phase * 2));
    }
    return b;
}

// Note 69 is 440 Hz and 12 steps double the frequency, so 57 is 220 Hz.
double noteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

/// A loop of `bars` bars of four beats; notes that ring past the end wrap to the start.
struct Song {
    double bpm;
    int bars;
    // Must be filled to length() samples before the first add, which takes positions modulo its
    // size.
    Buffer out;
    double beat() const { return 60.0 / bpm; }
    // At 80 beats a minute two bars are 8 * 0.75 = 6 s, or 132300 samples.
    int length() const { return samples(bars * 4 * beat()); }
    // The start is worked out from the beginning of the loop for each note, so rounding to samples
    // does not pile up over the bars.
    void add(double startBeat, const Buffer& b, float gain) {
        int at = samples(startBeat * beat());
        for (size_t i = 0; i < b.size(); ++i)
            out[(at + i) % out.size()] += b[i] * gain;
    }
};

Buffer musicMenu() {
    Song s{80, 2, {}};
    s.out.assign(s.length(), 0);
    const int chords[2][3] = {{57, 60, 64}, {53, 57, 60}};  // A minor, F major
    for (int bar = 0; bar < 2; ++bar) {
        // Each chord note is held for the whole bar with a slow 0.4 s attack; the bass below plays
        // the chord's root two octaves down.
        for (int n : chords[bar])
            s.add(bar * 4, sweep(4 * s.beat(), noteHz(n), noteHz(n), 0.4, 2.5, triangle), 0.22f);
        s.add(bar * 4,
              sweep(4 * s.beat(), noteHz(chords[bar][0] - 24), noteHz(chords[bar][0] - 24), 0.05,
                    1.5),
              0.5f);
        for (int step = 0; step < 8; ++step) {
            // Steps through the chord's three notes an octave up, and the last two steps go up one
            // more: step 6 of the first bar is 57 + 12 + 12 = 81, or 880 Hz.
            int n = chords[bar][step % 3] + 12 + (step >= 6 ? 12 : 0);
            // A step is 0.375 s but the note lasts 0.45 s, so neighbours overlap and the very last
            // one wraps 75 ms into the start of the loop.
            s.add(bar * 4 + step * 0.5, sweep(0.45, noteHz(n), noteHz(n), 0.005, 0.18), 0.16f);
        }
    }
    return s.out;
}

Buffer musicGameplay(Rng& r) {
    Song s{160, 4, {}};
    s.out.assign(s.length(), 0);
    const int roots[4] = {40, 40, 43, 38};  // E E G D
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            double at = bar * 4 + beat;
            // Kick on every beat, snare-ish noise on two and four, a hat on the off-beats.
            s.add(at, sweep(0.2, 110, 45, 0.001, 0.06), 0.8f);
            // Beats count from 0 here, so odd values are the second and fourth. The noise for
            // snare and hat is drawn afresh each time, so no two hits are identical.
            if (beat % 2 == 1) {
                Buffer sn = noise(r, 0.18);
                highpass(sn, 900);
                shape(sn, 0.001, 0.05);
                s.add(at, sn, 0.35f);
            }
            Buffer hat = noise(r, 0.05);
            highpass(hat, 6000);
            shape(hat, 0.0005, 0.012);
            s.add(at + 0.5, hat, 0.25f);
            // Driving eighth-note bass.
            for (int e = 0; e < 2; ++e) {
                // The last eighth of each bar jumps an octave, from 82 to 165 Hz on the first
                // root, leading into the next bar.
                double f = noteHz(roots[bar] + (e == 1 && beat == 3 ? 12 : 0));
                s.add(at + e * 0.5, sweep(0.2, f, f, 0.003, 0.09, saw), 0.3f);
            }
        }
        // A stab on the bar's first beat.
        for (int i : {0, 7, 12})
            s.add(bar * 4,
                  sweep(0.35, noteHz(roots[bar] + 24 + i), noteHz(roots[bar] + 24 + i), 0.004, 0.12,
                        square),
                  0.08f);
    }
    return s.out;
}

/// The wave mode: heavier and darker than the story's tune, a tom fill closing every fourth bar
/// and a falling lead over a minor riff.
Buffer musicWave(Rng& r) {
    Song s{132, 4, {}};
    s.out.assign(s.length(), 0);
    const int roots[4] = {38, 38, 41, 36};  // D D F C
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            double at = bar * 4 + beat;
            s.add(at, sweep(0.3, 90, 38, 0.001, 0.1), 0.9f);
            // One snare a bar, on the third beat, makes the pulse feel half as fast as in the
            // gameplay tune.
            if (beat == 2) {
                Buffer sn = noise(r, 0.25);
                highpass(sn, 600);
                shape(sn, 0.001, 0.08);
                s.add(at, sn, 0.4f);
            }
            // Four sixteenths to a beat, the last one a fifth (7 semitones) above the root.
            for (int e = 0; e < 4; ++e) {
                double f = noteHz(roots[bar] + (e == 3 ? 7 : 0));
                s.add(at + e * 0.25, sweep(0.14, f, f, 0.002, 0.05, saw), 0.22f);
            }
        }
        const int lead[4] = {12, 10, 7, 5};
        for (int i = 0; i < 4; ++i) {
            double f = noteHz(roots[bar] + 24 + lead[i]);
            // Each lead note lasts 0.8 s over a beat of about 0.45 s, so it rings into the next,
            // sagging 1.5 % in pitch as it fades.
            s.add(bar * 4 + i, sweep(0.8, f, f * 0.985, 0.01, 0.35, triangle), 0.12f);
        }
    }
    // Four hits on the sixteenths of beat 15, the last of the 16, starting at 180, 155, 130 and
    // 105 Hz. The last one rings past the end and wraps.
    for (int t = 0; t < 4; ++t)  // the fill at the end of the loop
        s.add(15 + t * 0.25, sweep(0.2, 180 - t * 25, 70, 0.001, 0.08), 0.5f);
    return s.out;
}

/// Two rising chimes: a checkpoint passed.
Buffer checkpoint() {
    Buffer b = sweep(0.25, 1047, 1047, 0.003, 0.1, triangle);
    // The second chime is a fifth higher and enters at 90 ms, over the tail of the first.
    mix(b, sweep(0.45, 1568, 1568, 0.003, 0.18, triangle), 0.9f, samples(0.09));
    return b;
}

/// A latch, then a low creak rising as the door swings.
Buffer doorOpen(Rng& r) {
    Buffer b = impact(r, 2200, 900, 0.02);
    Buffer creak = sweep(0.9, 140, 210, 0.05, 0.5, saw);
    // The low-pass dulls the saw's upper harmonics, which would otherwise buzz.
    lowpass(creak, 1200);
    mix(b, creak, 0.5f, samples(0.08));
    return b;
}

// --- Files --------------------------------------------------------------------------------

void put16(std::string& s, uint16_t v) {
    // Low byte first, written by shifts, so the file is little-endian on any machine.
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xFFFF));
    put16(s, static_cast<uint16_t>(v >> 16));
}

// Builds the whole file in memory, as the header needs the sizes before the samples. Returns false
// when opening, writing or closing fails.
bool writeWav(const std::string& path, const Buffer& b) {
    std::string s = "RIFF";
    uint32_t dataBytes = static_cast<uint32_t>(b.size() * 2);
    // The size field leaves out itself and the RIFF tag: 4 bytes of WAVE, 24 of the fmt chunk and
    // 8 of the data chunk's header make 36.
    put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);  // PCM
    put16(s, 1);  // mono
    put32(s, kRate);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // mono 16-bit and have to change together.
    put32(s, kRate * 2);
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, dataBytes);
    for (float x : b) {
        // Keeps the product within int16_t: full scale becomes 32767 or -32767.
        float c = std::clamp(x, -1.0f, 1.0f);
        put16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    // fclose comes first so the file is closed even after a short write, and its result counts
    // because buffered data may only fail to reach the disk then.
    return std::fclose(f) == 0 && ok;
}

// Encodes through libvorbis: samples become blocks, blocks packets, packets Ogg pages, and the
// pages are gathered in memory and written in one go.
bool writeOgg(const std::string& path, const Buffer& b) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.1f) != 0) return false;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 12345);  // fixed serial: the same bytes every run
    ogg_packet header, comm, code;
    // A Vorbis stream has to begin with these three packets in this order, before any audio.
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    std::string out;
    ogg_page og;
    // Flushing pushes the headers out even though they do not fill a page, so the audio starts on
    // a page of its own.
    while (ogg_stream_flush(&os, &og)) {
        out.append(reinterpret_cast<char*>(og.header), og.header_len);
        out.append(reinterpret_cast<char*>(og.body), og.body_len);
    }
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // pos never passes b.size(), so this cannot wrap. A tone of 11025 samples goes in as ten
        // chunks of 1024 and one of 785; the next round finds 0.
        size_t n = std::min<size_t>(1024, b.size() - pos);
        if (n == 0) {
            // Writing zero samples tells the encoder that the stream ends, which lets it emit its
            // last blocks.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::memcpy(buf[0], b.data() + pos, n * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        // The encoder holds samples back until it has a full block, so a chunk may yield no block
        // or several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // Hands out a page only once enough has gathered or the stream has ended, unlike
                // the flush used for the headers.
                while (ogg_stream_pageout(&os, &og)) {
                    out.append(reinterpret_cast<char*>(og.header), og.header_len);
                    out.append(reinterpret_cast<char*>(og.body), og.body_len);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Ends the loop if no page carried the end mark after the last samples; without it the
        // loop would go on signalling the end.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) {
                out.append(reinterpret_cast<char*>(og.header), og.header_len);
                out.append(reinterpret_cast<char*>(og.body), og.body_len);
            }
            eos = true;
        }
    }
    // Torn down in the reverse order of setup, with vorbis_info last because the encoder state
    // refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--ogg-tone") {
        // A decay of 10 s keeps the half-second tone almost level, still at about 95 % near the
        // end; the fade below closes it.
        Buffer tone = sweep(0.5, 440, 440, 0.01, 10);
        fadeOut(tone, 0.05);
        normalize(tone, 0.5f);
        if (!writeOgg(argv[2], tone)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    // The folder has to exist already, since fopen does not create it.
    std::string dir = argc > 1 ? argv[1] : std::string(GRITLINE_SOURCE_DIR) + "/content/sounds";

    // The name does three jobs: it is the file name, the seed of the noise and, through the word
    // loop, the sign that the sound repeats.
    struct Entry {
        std::string name;
        std::function<Buffer(Rng&)> make;
    };
    std::vector<Entry> sounds = {
        {"ui_click", [](Rng& r) { return click(r, 1800); }},
        {"ui_confirm",
         [](Rng& r) {
             Buffer b = click(r, 1400);
             // The higher tone starts 50 ms in, just before the click's 60 ms are over.
             mix(b, sweep(0.12, 1760, 1760, 0.002, 0.05), 0.6f, samples(0.05));
             return b;
         }},
        {"ui_back", [](Rng& r) { return click(r, 900); }},
        {"shot_pistol", [](Rng& r) { return gunshot(r, 0.35, 2400, 160, 0.06); }},
        {"shot_rifle", [](Rng& r) { return gunshot(r, 0.45, 3200, 130, 0.08); }},
        {"shot_shotgun", [](Rng& r) { return gunshot(r, 0.7, 1500, 90, 0.16); }},
        {"shot_sniper", [](Rng& r) { return gunshot(r, 1.0, 2800, 70, 0.25); }},
        {"reload",
         [](Rng& r) {
             // Four small hits on one time line, drawn in order from the same generator, so a
             // change to one alters the noise of those after it.
             Buffer b;
             mix(b, impact(r, 3500, 2300, 0.02), 0.7f);                 // magazine out
             mix(b, impact(r, 2500, 1700, 0.03), 0.9f, samples(0.35));  // magazine in
             mix(b, click(r, 2600), 0.8f, samples(0.6));                // slide
             mix(b, impact(r, 4000, 3100, 0.015), 0.6f, samples(0.68));
             return b;
         }},
        {"empty_click", [](Rng& r) { return click(r, 2900); }},
        {"impact_flesh", [](Rng& r) { return impact(r, 700, 0, 0); }},
        {"impact_concrete", [](Rng& r) { return impact(r, 2600, 0, 0); }},
        {"impact_metal", [](Rng& r) { return impact(r, 5000, 1850, 0.08); }},
        {"impact_wood", [](Rng& r) { return impact(r, 1600, 420, 0.03); }},
        {"punch_light", [](Rng& r) { return punch(r, 1.2); }},
        {"punch_heavy", [](Rng& r) { return punch(r, 0.8); }},
        {"explosion_small", [](Rng& r) { return explosion(r, 1.2, 900); }},
        {"explosion_large", [](Rng& r) { return explosion(r, 2.2, 600); }},
        {"engine_loop", [](Rng&) { return engineLoop(); }},
        {"coin", [](Rng&) { return coin(); }},
        {"alarm", [](Rng&) { return alarm(); }},
        {"music_menu_loop", [](Rng&) { return musicMenu(); }},
        {"music_gameplay_loop", [](Rng& r) { return musicGameplay(r); }},
        {"music_wave_loop", [](Rng& r) { return musicWave(r); }},
        {"checkpoint", [](Rng&) { return checkpoint(); }},
        {"door_open", [](Rng& r) { return doorOpen(r); }},
    };
    const Surface surfaces[] = {{"concrete", 300, 3000, 0.025, 0},
                                {"grass", 800, 5000, 0.04, 0},
                                {"metal", 200, 4000, 0.03, 1250},
                                {"wood", 150, 1800, 0.03, 310},
                                {"dirt", 100, 1400, 0.035, 0}};
    // Two files per surface, the second with the 0.85 variant. s and v are captured by value
    // because the functions run after this loop has ended.
    for (const Surface& s : surfaces)
        for (int v = 1; v <= 2; ++v)
            sounds.push_back({std::string("footstep_") + s.name + "_" + std::to_string(v),
                              [s, v](Rng& r) { return footstep(r, s, v == 1 ? 1.0 : 0.85); }});

    int failures = 0;
    for (const Entry& e : sounds) {
        // A new generator for each sound, so adding, removing or reordering entries leaves the
        // other files as they were.
        Rng rng(seedOf(e.name));
        Buffer b = e.make(rng);
        // Loops skip the fade, which would leave a dip at every repeat. A new looping sound needs
        // loop in its name or a test of its own here.
        bool loops = e.name.find("loop") != std::string::npos || e.name == "alarm";
        if (!loops) fadeOut(b, 0.005);
        // Loops are set lower than the one-shot sounds that play over them.
        normalize(b, loops ? 0.7f : 0.89f);
        std::string path = dir + "/" + e.name + ".wav";
        if (!writeWav(path, b)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            // One failure does not stop the rest; it only turns the exit code to 1.
            ++failures;
            continue;
        }
        std::printf("%-28s %6.2f s\n", (e.name + ".wav").c_str(),
                    static_cast<double>(b.size()) / kRate);
    }
    return failures ? 1 : 0;
}
