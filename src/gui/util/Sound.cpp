#include "gui/util/Sound.h"

#include "core/app/AppName.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cstring>

#include <SDL.h>
#include <canberra.h>

// ---- beeps through the desktop's sound theme --------------------------------

namespace {
ca_context *g_canberra = nullptr;
bool g_canberraFailed = false;

ca_context *Canberra()
{
    if (g_canberra || g_canberraFailed)
        return g_canberra;
    if (ca_context_create(&g_canberra) != CA_SUCCESS) {
        g_canberra = nullptr;
        g_canberraFailed = true;
        return nullptr;
    }
    ca_context_change_props(g_canberra, CA_PROP_APPLICATION_NAME, AppName, nullptr);
    // Opening picks the backend (and fails quickly where there is no sound
    // server or device); remembering the failure keeps later beeps cheap.
    if (ca_context_open(g_canberra) != CA_SUCCESS) {
        ca_context_destroy(g_canberra);
        g_canberra = nullptr;
        g_canberraFailed = true;
    }
    return g_canberra;
}
} // namespace

bool PlayBeep(quint8 Kind)
{
    const char *event = "bell";
    switch (Kind & 0x7F) {
    case 1: event = "dialog-information"; break;
    case 2: event = "dialog-warning"; break;
    default: break;
    }
    ca_context *ctx = Canberra();
    if (!ctx)
        return false;
    // ca_context_play returns once the sound is queued; it does not wait for the end.
    return ca_context_play(ctx, 0, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS;
}

// ---- embedded WAVE sounds through SDL ----------------------------------------

namespace {
bool g_sdlTried = false;
bool g_sdlReady = false;
// One device, opened once in whatever format the system prefers and kept open
// for the whole run: closing a device waits for its audio thread, which would
// stall the user-interface thread, and some drivers allow only one device.
SDL_AudioDeviceID g_device = 0;
SDL_AudioSpec g_deviceSpec{};
QHash<QString, QByteArray> g_sounds; // converted to the device's format, kept for the run

void ShutdownSdlAudio()
{
    if (g_device)
        SDL_CloseAudioDevice(g_device);
    g_device = 0;
    g_sounds.clear();
    if (g_sdlReady)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_sdlReady = false;
}

bool SdlAudio()
{
    if (g_sdlTried)
        return g_sdlReady;
    g_sdlTried = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, AppName);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512; // short buffers: a sound starts at once
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &g_deviceSpec, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (!g_device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    g_sdlReady = true;
    qAddPostRoutine(ShutdownSdlAudio);
    return true;
}

// The embedded sound `key` in the device's format, or null.
const QByteArray *LoadSound(const QString &key)
{
    auto it = g_sounds.constFind(key);
    if (it != g_sounds.constEnd())
        return &*it;
    QFile f(QStringLiteral(":/sounds/%1.wav").arg(key));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = f.readAll();
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.constData(), int(bytes.size()));
    if (!rw)
        return nullptr;
    SDL_AudioSpec wavFormat{};
    Uint8 *data = nullptr;
    Uint32 length = 0;
    // freesrc = 1: SDL closes the memory reader; the samples are copied out.
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &data, &length))
        return nullptr;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, g_deviceSpec.format,
                                        g_deviceSpec.channels, g_deviceSpec.freq);
    QByteArray out;
    if (built == 0) {
        out = QByteArray(reinterpret_cast<const char *>(data), int(length));
    } else if (built > 0) {
        QByteArray buf(int(length) * cvt.len_mult, Qt::Uninitialized);
        std::memcpy(buf.data(), data, length);
        cvt.buf = reinterpret_cast<Uint8 *>(buf.data());
        cvt.len = int(length);
        if (SDL_ConvertAudio(&cvt) == 0)
            out = buf.left(cvt.len_cvt);
    }
    SDL_FreeWAV(data);
    if (out.isEmpty())
        return nullptr;
    return &*g_sounds.insert(key, out);
}
} // namespace

bool PlayResourceSound(const QString &Name)
{
    // Only plain resource names: no path may reach the resource lookup.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(Name).hasMatch())
        return false;
    if (!SdlAudio())
        return false;
    const QByteArray *sound = LoadSound(Name.toLower());
    if (!sound)
        return false;
    // A sound still playing stops, as the platform's own player does.
    SDL_ClearQueuedAudio(g_device);
    if (SDL_QueueAudio(g_device, sound->constData(), Uint32(sound->size())) != 0)
        return false;
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}
