#include "gui/util/Sound.h"

#include "core/app/AppName.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cstring>
#include <dlfcn.h>

#include <SDL.h>
#include <canberra.h>

// Both sound libraries (and the thirty-odd libraries they bring: the sound
// server's client, codecs, display back ends) are loaded at the first sound,
// not at start-up: most runs never play one before the window is up, and
// loading them costs more than showing the window itself.
namespace {

// Resolves `name` in the library into `fn`; false when it is missing.
template <class F> bool Resolve(void *lib, const char *name, F &fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

struct tCanberraApi {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_play) play = nullptr;
};

const tCanberraApi *CanberraApi()
{
    static const tCanberraApi *api = [] () -> const tCanberraApi * {
        void *lib = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        static tCanberraApi a;
        if (!lib || !Resolve(lib, "ca_context_create", a.create) || !Resolve(lib, "ca_context_change_props", a.changeProps)
            || !Resolve(lib, "ca_context_open", a.open) || !Resolve(lib, "ca_context_destroy", a.destroy)
            || !Resolve(lib, "ca_context_play", a.play))
            return nullptr;
        return &a;
    }();
    return api;
}

struct tSdlApi {
    decltype(&SDL_SetHint) setHint = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
    decltype(&SDL_RWFromConstMem) rwFromConstMem = nullptr;
    decltype(&SDL_LoadWAV_RW) loadWav = nullptr;
    decltype(&SDL_FreeWAV) freeWav = nullptr;
    decltype(&SDL_BuildAudioCVT) buildAudioCvt = nullptr;
    decltype(&SDL_ConvertAudio) convertAudio = nullptr;
    decltype(&SDL_ClearQueuedAudio) clearQueuedAudio = nullptr;
    decltype(&SDL_QueueAudio) queueAudio = nullptr;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
};

const tSdlApi *SdlApi()
{
    static const tSdlApi *api = [] () -> const tSdlApi * {
        void *lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        static tSdlApi a;
        if (!lib || !Resolve(lib, "SDL_SetHint", a.setHint) || !Resolve(lib, "SDL_InitSubSystem", a.initSubSystem)
            || !Resolve(lib, "SDL_QuitSubSystem", a.quitSubSystem)
            || !Resolve(lib, "SDL_OpenAudioDevice", a.openAudioDevice)
            || !Resolve(lib, "SDL_CloseAudioDevice", a.closeAudioDevice)
            || !Resolve(lib, "SDL_RWFromConstMem", a.rwFromConstMem) || !Resolve(lib, "SDL_LoadWAV_RW", a.loadWav)
            || !Resolve(lib, "SDL_FreeWAV", a.freeWav) || !Resolve(lib, "SDL_BuildAudioCVT", a.buildAudioCvt)
            || !Resolve(lib, "SDL_ConvertAudio", a.convertAudio)
            || !Resolve(lib, "SDL_ClearQueuedAudio", a.clearQueuedAudio)
            || !Resolve(lib, "SDL_QueueAudio", a.queueAudio)
            || !Resolve(lib, "SDL_PauseAudioDevice", a.pauseAudioDevice))
            return nullptr;
        return &a;
    }();
    return api;
}

} // namespace

// ---- beeps through the desktop's sound theme --------------------------------

namespace {
ca_context *g_canberra = nullptr;
bool g_canberraFailed = false;

ca_context *Canberra()
{
    if (g_canberra || g_canberraFailed)
        return g_canberra;
    const tCanberraApi *ca = CanberraApi();
    if (!ca || ca->create(&g_canberra) != CA_SUCCESS) {
        g_canberra = nullptr;
        g_canberraFailed = true;
        return nullptr;
    }
    ca->changeProps(g_canberra, CA_PROP_APPLICATION_NAME, AppName, nullptr);
    // Opening picks the backend (and fails quickly where there is no sound
    // server or device); remembering the failure keeps later beeps cheap.
    if (ca->open(g_canberra) != CA_SUCCESS) {
        ca->destroy(g_canberra);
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
    return CanberraApi()->play(ctx, 0, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS;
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
        SdlApi()->closeAudioDevice(g_device);
    g_device = 0;
    g_sounds.clear();
    if (g_sdlReady)
        SdlApi()->quitSubSystem(SDL_INIT_AUDIO);
    g_sdlReady = false;
}

bool SdlAudio()
{
    if (g_sdlTried)
        return g_sdlReady;
    g_sdlTried = true;
    const tSdlApi *sdl = SdlApi();
    if (!sdl)
        return false;
    sdl->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->setHint(SDL_HINT_APP_NAME, AppName);
    if (sdl->initSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512; // short buffers: a sound starts at once
    g_device = sdl->openAudioDevice(nullptr, 0, &want, &g_deviceSpec, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (!g_device) {
        sdl->quitSubSystem(SDL_INIT_AUDIO);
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
    const tSdlApi *sdl = SdlApi();
    const QByteArray bytes = f.readAll();
    SDL_RWops *rw = sdl->rwFromConstMem(bytes.constData(), int(bytes.size()));
    if (!rw)
        return nullptr;
    SDL_AudioSpec wavFormat{};
    Uint8 *data = nullptr;
    Uint32 length = 0;
    // freesrc = 1: SDL closes the memory reader; the samples are copied out.
    if (!sdl->loadWav(rw, 1, &wavFormat, &data, &length))
        return nullptr;
    SDL_AudioCVT cvt;
    const int built = sdl->buildAudioCvt(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, g_deviceSpec.format,
                                        g_deviceSpec.channels, g_deviceSpec.freq);
    QByteArray out;
    if (built == 0) {
        out = QByteArray(reinterpret_cast<const char *>(data), int(length));
    } else if (built > 0) {
        QByteArray buf(int(length) * cvt.len_mult, Qt::Uninitialized);
        std::memcpy(buf.data(), data, length);
        cvt.buf = reinterpret_cast<Uint8 *>(buf.data());
        cvt.len = int(length);
        if (sdl->convertAudio(&cvt) == 0)
            out = buf.left(cvt.len_cvt);
    }
    sdl->freeWav(data);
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
    const tSdlApi *sdl = SdlApi();
    sdl->clearQueuedAudio(g_device);
    if (sdl->queueAudio(g_device, sound->constData(), Uint32(sound->size())) != 0)
        return false;
    sdl->pauseAudioDevice(g_device, 0);
    return true;
}
