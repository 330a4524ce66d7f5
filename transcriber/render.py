"""The "render_audio" operation: a range of the source as a WAV file."""

import math

from .media import Decoder
from .output_file import AtomicWavWriter
from .protocol import EngineError, optional_number, output_path, scaled_progress

# Longer than any recording; later times are taken as this one, so that
# a range end of 1e308 means the end of the audio.
FOREVER_SECONDS = 1e9


def rounded_frame(seconds, sample_rate):
    """The nearest frame, halves away from zero."""
    seconds = max(-FOREVER_SECONDS, min(FOREVER_SECONDS, seconds))
    return int(math.floor(seconds * sample_rate + 0.5)) if seconds >= 0 else -int(math.floor(-seconds * sample_rate + 0.5))


def render_audio(source, request, events):
    destination = output_path(request)
    start = optional_number(request, "trim_start")
    end = optional_number(request, "trim_end")
    start = 0.0 if start is None else start
    if start < 0:
        raise EngineError("The range to render starts before the audio.")
    if end is not None and end <= start:
        raise EngineError("The range to render is empty.")

    report = scaled_progress(events, 5, 95)
    decoder = Decoder(source)
    try:
        rate = decoder.sample_rate
        first = rounded_frame(start, rate)
        last = rounded_frame(end, rate) if end is not None else None
        position = 0
        with AtomicWavWriter(destination, rate, decoder.channels) as writer:
            for chunk in decoder.chunks():
                begin, stop = position, position + len(chunk)
                position = stop
                low = max(first, begin) - begin
                high = (min(last, stop) if last is not None else stop) - begin
                if high > low:
                    writer.write(chunk[low:high])
                if last is not None:
                    report((position - first) / max(1, last - first))
                    if position >= last:
                        break
                else:
                    report(min(0.9, position / (rate * 600.0)))
            if writer.frames == 0:
                raise EngineError("The range to render lies after the end of the audio.")
            writer.commit()
    finally:
        decoder.close()
    events.progress(100, "Audio rendered")
    return {"output_path": destination}
