#pragma once

// The play position and view start of playback followed with the cursor
// centred at 60 frames a second, over and over through a file.
struct CentredFollow {
    double duration;
    double span;
    double position = span / 2;

    // Advances one frame; returns the new view start.
    double nextViewStart()
    {
        position = position + 1.0 / 60 > duration - span / 2 ? span / 2 : position + 1.0 / 60;
        return position - span / 2;
    }
};
