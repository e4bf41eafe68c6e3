// libVLC (with libvlccore) is loaded when the first player is made, not at program start:
// the home window plays nothing, and loading it would only delay that window.

#include <vlc/vlc.h>

#include "LazyLibrary.h"

namespace {

// Every forward below shares this one library object; the function-local static is built on the
// first call, and C++ runs that construction only once even when threads call at the same time.
const velmor::LazyLibrary &libvlc()
{
    // The versioned soname is the file the runtime package installs; the unversioned libvlc.so
    // link usually exists only where development files are installed.
    static const velmor::LazyLibrary library({"libvlc.so.5"});
    return library;
}

} // namespace

// Each forward defines the function vlc.h declares, with the same name, return type and
// parameters, and passes the second list of arguments on to the symbol of that name in libvlc().
// Its signature must match the header exactly, or the definition no longer matches the declaration
// that callers use. A new libVLC call made elsewhere in the program needs its own line here.
VELMOR_LAZY_FORWARD(libvlc, libvlc_instance_t *, libvlc_new, (int argc, const char *const *argv), (argc, argv))
VELMOR_LAZY_FORWARD(libvlc, void, libvlc_release, (libvlc_instance_t * vlc), (vlc))
VELMOR_LAZY_FORWARD(libvlc, void, libvlc_set_user_agent,
                    (libvlc_instance_t * vlc, const char *name, const char *http),
                    (vlc, name, http))
VELMOR_LAZY_FORWARD(libvlc, libvlc_media_t *, libvlc_media_new_location, (libvlc_instance_t * vlc, const char *mrl),
                    (vlc, mrl))
VELMOR_LAZY_FORWARD(libvlc, libvlc_media_t *, libvlc_media_new_path, (libvlc_instance_t * vlc, const char *path),
                    (vlc, path))
VELMOR_LAZY_FORWARD(libvlc, void, libvlc_media_release, (libvlc_media_t * media), (media))
VELMOR_LAZY_FORWARD(libvlc, libvlc_media_player_t *, libvlc_media_player_new, (libvlc_instance_t * vlc), (vlc))
VELMOR_LAZY_FORWARD(libvlc, void, libvlc_media_player_release, (libvlc_media_player_t * player), (player))
VELMOR_LAZY_FORWARD(libvlc, void, libvlc_media_player_set_media,
                    (libvlc_media_player_t * player, libvlc_media_t *media),
                    (player, media))
VELMOR_LAZY_FORWARD(libvlc, int, libvlc_media_player_play, (libvlc_media_player_t * player), (player))
VELMOR_LAZY_FORWARD(libvlc, void, libvlc_media_player_stop, (libvlc_media_player_t * player), (player))
VELMOR_LAZY_FORWARD(libvlc, libvlc_time_t, libvlc_media_player_get_time, (libvlc_media_player_t * player), (player))
VELMOR_LAZY_FORWARD(libvlc, void, libvlc_media_player_set_time, (libvlc_media_player_t * player, libvlc_time_t time),
                    (player, time))
VELMOR_LAZY_FORWARD(libvlc, libvlc_event_manager_t *, libvlc_media_player_event_manager,
                    (libvlc_media_player_t * player), (player))
VELMOR_LAZY_FORWARD(libvlc, int, libvlc_event_attach,
                    (libvlc_event_manager_t * events, libvlc_event_type_t type,
                     libvlc_callback_t callback, void *data),
                    (events, type, callback, data))
VELMOR_LAZY_FORWARD(libvlc, void, libvlc_event_detach,
                    (libvlc_event_manager_t * events, libvlc_event_type_t type,
                     libvlc_callback_t callback, void *data),
                    (events, type, callback, data))
VELMOR_LAZY_FORWARD(libvlc, int, libvlc_audio_set_volume, (libvlc_media_player_t * player, int volume),
                    (player, volume))
VELMOR_LAZY_FORWARD(libvlc, void, libvlc_audio_set_mute, (libvlc_media_player_t * player, int mute), (player, mute))
