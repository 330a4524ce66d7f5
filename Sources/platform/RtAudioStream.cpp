/*
 * Stops a running RtAudio stream, then closes an open one, letting no RtAudioError escape.
 */
#include "platform/RtAudioStream.h"

#include <rtaudio/RtAudio.h>

void closeRtAudioStream(RtAudio &audio)
{
    try {
        if (audio.isStreamRunning())
            audio.stopStream();
        if (audio.isStreamOpen())
            audio.closeStream();
    } catch (const RtAudioError &) {
    }
}
