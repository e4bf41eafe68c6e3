// The yardstick of the idle-cost measurement (measure-idle.sh): libVLC alone playing a
// stream with the client's own instance options, no window, until it is killed.
//   velmor-bare-player URL [libVLC option...]

#include <vlc/vlc.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s URL [libVLC option...]\n", argv[0]);
        return 2;
    }
    std::vector<const char *> options = {"--no-video", "--quiet"};
    for (int i = 2; i < argc; ++i)
        options.push_back(argv[i]);
    libvlc_instance_t *vlc = libvlc_new(static_cast<int>(options.size()), options.data());
    if (!vlc)
        return 1;
    libvlc_media_t *media = libvlc_media_new_location(vlc, argv[1]);
    libvlc_media_player_t *player = libvlc_media_player_new_from_media(media);
    libvlc_media_release(media);
    libvlc_media_player_play(player);
    // Sleeps until a signal ends the program; libVLC's own threads do the playing.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    int signal = 0;
    sigwait(&ending, &signal);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(vlc);
    return 0;
}
