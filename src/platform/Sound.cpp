#include "platform/Sound.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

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
    ca_context_change_props(g_canberra, CA_PROP_APPLICATION_NAME, "Kovrin files", nullptr);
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
struct tLoadedWave {
    SDL_AudioSpec spec{};
    Uint8 *data = nullptr;
    Uint32 length = 0;
};

bool g_sdlTried = false;
bool g_sdlReady = false;
SDL_AudioDeviceID g_device = 0;
QHash<QString, tLoadedWave> g_waves; // kept for the whole run

void ShutdownSdlAudio()
{
    if (g_device)
        SDL_CloseAudioDevice(g_device);
    g_device = 0;
    for (auto &w : g_waves)
        SDL_FreeWAV(w.data);
    g_waves.clear();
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
    SDL_SetHint(SDL_HINT_APP_NAME, "Kovrin files");
    g_sdlReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (g_sdlReady)
        qAddPostRoutine(ShutdownSdlAudio);
    return g_sdlReady;
}

const tLoadedWave *LoadWave(const QString &key)
{
    auto it = g_waves.constFind(key);
    if (it != g_waves.constEnd())
        return &*it;
    QFile f(QStringLiteral(":/sounds/%1.wav").arg(key));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = f.readAll();
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.constData(), int(bytes.size()));
    if (!rw)
        return nullptr;
    tLoadedWave w;
    // freesrc = 1: SDL closes the memory reader; the samples are copied out.
    if (!SDL_LoadWAV_RW(rw, 1, &w.spec, &w.data, &w.length))
        return nullptr;
    return &*g_waves.insert(key, w);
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
    const tLoadedWave *w = LoadWave(Name.toLower());
    if (!w)
        return false;
    // One device, opened for the format of the sound in hand; a sound still
    // playing stops, as the platform's own player does.
    if (g_device) {
        SDL_CloseAudioDevice(g_device);
        g_device = 0;
    }
    SDL_AudioSpec want = w->spec;
    want.callback = nullptr;
    want.userdata = nullptr;
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!g_device)
        return false;
    if (SDL_QueueAudio(g_device, w->data, w->length) != 0) {
        SDL_CloseAudioDevice(g_device);
        g_device = 0;
        return false;
    }
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}
