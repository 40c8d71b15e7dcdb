#pragma once

/*
 * The one door between the host program and the app library.
 *
 * The host loads the library at run time, looks up NUVORA_APP_ENTRY_SYMBOL and calls it with
 * the version of this contract it was built for. It gets back a table of plain C functions;
 * nothing else of the app is visible to it and it links no app code. Only C types cross, so a
 * mismatched or foreign library is refused by the version check instead of misbehaving.
 *
 * Rules for both sides:
 * - Every function is called on the UI thread, after the host created its QApplication.
 * - Texts are UTF-8 and are only borrowed for the duration of the call.
 * - Plug-in tables are copied by the app. Once a register function answers 1, the app owns
 *   the plug-in and calls its `release` exactly once when it is done with it (at the latest
 *   in `stop`); on 0 the plug-in stays the host's.
 */

#if defined(NUVORA_APP_BUILDING)
#if defined(_WIN32)
#define NUVORA_APP_EXPORT __declspec(dllexport)
#else
#define NUVORA_APP_EXPORT __attribute__((visibility("default")))
#endif
#else
#define NUVORA_APP_EXPORT
#endif

#define NUVORA_APP_ABI_VERSION 2
#define NUVORA_APP_ENTRY_SYMBOL "nuvora_app_entry"

#ifdef __cplusplus
extern "C" {
#endif

/* Reading aloud, provided by the host's speech plug-in. */
typedef struct NuvoraSpeechPlugin
{
    void *self;
    /* A language tag such as "hi-IN"; a language the voice lacks makes later speaking end at
       once, silently. */
    void (*setLanguage)(void *self, const char *languageTag);
    /* 0 slowest, 0.5 the voice's normal pace, 1 fastest. */
    void (*setRate)(void *self, double rate);
    /* Starts speaking `text` (replacing anything still being spoken) and calls done(token)
       exactly once when it has been spoken, was stopped or failed; done may run before speak
       returns. */
    void (*speak)(void *self, const char *text, void (*done)(void *token), void *token);
    void (*stop)(void *self);
    void (*release)(void *self);
} NuvoraSpeechPlugin;

/* Opening links in their external application, provided by the host's link plug-in. The app
   only passes https, http, tel and mailto addresses. */
typedef struct NuvoraLinkPlugin
{
    void *self;
    /* 1 when the system took the link. */
    int (*open)(void *self, const char *url);
    void (*release)(void *self);
} NuvoraLinkPlugin;

typedef struct NuvoraApp
{
    int abiVersion;

    /* Starts the app: registers its desktop services in their fixed order, loads the languages
       and builds the root view. Gives the root (a QWidget *, owned by the app) or null when the
       app cannot start (no QApplication, already started). The arguments are the program's
       command line without the program path; the app's entry point does not read them. */
    void *(*start)(int argc, const char *const *argv);

    /* Ends the app: deletes the root if it still exists and releases every service and
       plug-in. The app can be started again afterwards. */
    void (*stop)(void);

    /* Give the app its speech service / link opener. 1 when taken, 0 when refused (a table
       with a missing function, or the app not running). */
    int (*registerSpeech)(const NuvoraSpeechPlugin *plugin);
    int (*registerLinks)(const NuvoraLinkPlugin *plugin);

    /* Prints the app's console line for a service that could not be registered. */
    void (*reportRegistrationFailure)(const char *service, const char *error);

    /* The host calls this once, when the app's first frame is on the screen. Until then the
       app holds back its network requests, so that nothing competes with that frame. */
    void (*firstFrameShown)(void);

    /* The window was asked to close: runs the app's exit hooks (an update may start its
       installer) and then calls answer(token, 1) when the window may close, 0 when it must
       stay. The answer always comes later, from the event loop, never during this call. */
    void (*requestExit)(void (*answer)(void *token, int mayExit), void *token);
} NuvoraApp;

/* The entry point: the app's function table when `abiVersion` is the one the app was built
   for, else null. */
typedef const NuvoraApp *(*NuvoraAppEntry)(int abiVersion);
NUVORA_APP_EXPORT const NuvoraApp *nuvora_app_entry(int abiVersion);

#ifdef __cplusplus
}
#endif
