// Writes the program's three embedded sounds as 8-bit mono RIFF WAVE files.
// Built by hand when the sounds change; the results live in resources/sounds/:
//
//   c++ -std=c++20 -O2 tools/make_sounds.cpp -o /tmp/make_sounds
//   /tmp/make_sounds resources/sounds
//
// Only the standard library is used, so it builds on a fresh machine.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr double Pi = 3.14159265358979323846;

struct Wave {
    unsigned rate;
    std::vector<double> s; // -1 .. 1
    explicit Wave(unsigned r, double seconds) : rate(r), s(std::size_t(r * seconds + 0.5), 0.0) {}

    // Adds a tone from t0 lasting len seconds: a sum of odd harmonics (a soft
    // square) under an attack/decay envelope.
    void tone(double t0, double len, double freq, double amp, int harmonics, double decay)
    {
        const std::size_t a = std::size_t(t0 * rate), n = std::size_t(len * rate);
        const double attack = 0.008 * rate;
        for (std::size_t i = 0; i < n && a + i < s.size(); ++i) {
            const double t = double(i) / rate;
            double env = std::exp(-decay * t);
            if (i < attack)
                env *= i / attack;
            const double tail = double(n - i) / (0.01 * rate);
            if (tail < 1)
                env *= tail;
            double v = 0;
            for (int h = 1; h <= harmonics; h += 2)
                if (freq * h < rate / 2.0)
                    v += std::sin(2 * Pi * freq * h * t) / h;
            s[a + i] += amp * env * v;
        }
    }
};

void put16(std::string &o, unsigned v) { o += char(v & 0xFF); o += char((v >> 8) & 0xFF); }
void put32(std::string &o, std::uint32_t v) { put16(o, v & 0xFFFF); put16(o, v >> 16); }

bool write(const std::string &path, const Wave &w)
{
    std::string data;
    data.reserve(w.s.size());
    for (double v : w.s) {
        long q = std::lround(128 + 127 * std::fmax(-1.0, std::fmin(1.0, v)));
        data += char(std::uint8_t(q)); // 8-bit samples are unsigned, 128 is silence
    }
    std::string o = "RIFF";
    put32(o, std::uint32_t(36 + data.size() + data.size() % 2));
    o += "WAVEfmt ";
    put32(o, 16);
    put16(o, 1);          // PCM
    put16(o, 1);          // mono
    put32(o, w.rate);     // samples per second
    put32(o, w.rate);     // bytes per second
    put16(o, 1);          // block align
    put16(o, 8);          // bits per sample
    o += "data";
    put32(o, std::uint32_t(data.size()));
    o += data;
    if (data.size() % 2)
        o += char(0x80);  // chunks are padded to an even length
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(o.data(), 1, o.size(), f) == o.size();
    return std::fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";

    // "Incorrect": a short falling two-note buzz.
    Wave inc(22050, 0.45);
    inc.tone(0.00, 0.18, 466.2, 0.45, 7, 3.0);
    inc.tone(0.20, 0.25, 311.1, 0.45, 7, 4.0);

    // About: a rising chime over two seconds at a low rate.
    Wave about(7000, 2.0);
    const double chime[] = {523.3, 659.3, 784.0, 1046.5};
    for (int i = 0; i < 4; ++i)
        about.tone(0.25 * i, 2.0 - 0.25 * i, chime[i], 0.22, 1, 2.2);

    // "Already running": three pairs of alert pips.
    Wave run(11025, 1.9);
    for (int i = 0; i < 3; ++i) {
        run.tone(0.62 * i, 0.12, 880.0, 0.4, 3, 6.0);
        run.tone(0.62 * i + 0.16, 0.18, 660.0, 0.4, 3, 6.0);
    }

    bool ok = write(dir + "/quorincorrec.wav", inc) && write(dir + "/quorabout.wav", about)
              && write(dir + "/quorrunning.wav", run);
    if (!ok)
        std::fprintf(stderr, "make_sounds: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
