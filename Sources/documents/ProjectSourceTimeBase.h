#pragma once

#include "documents/ProjectModel.h"

// After a processed trim, time 0 of the working audio is a later point of the
// source file. A project that stores the source file rather than the working
// audio must store its beat map, notes and pedal on the source's axis, or it
// reopens misaligned. `offset` is where the working audio's time 0 lies in the
// source, in seconds.
namespace ProjectSourceTimeBase {

// `project` with the beats, the trim range, the notes and the pedal events
// moved `offset` seconds later. The generated transcription, kept as it was
// first made, and the imported MIDI map are left alone.
TranscriptionProject onSourceAxis(TranscriptionProject project, double offset);

} // namespace ProjectSourceTimeBase
