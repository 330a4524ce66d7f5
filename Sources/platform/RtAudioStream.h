#pragma once

class RtAudio;

// Stops and closes the stream of `audio`, if one is open; RtAudio's errors
// while doing so are dropped, since nothing is left to undo.
void closeRtAudioStream(RtAudio &audio);
