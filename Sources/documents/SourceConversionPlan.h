#pragma once

#include "services/SourceProfile.h"

#include <QString>

// How a conversion starts once a converter has been chosen for a source.
enum class ConversionStart {
    analysis,                 // analyse, then transcribe with the chosen converter
    directCloudTranscription, // the source is analysed already: transcribe it on the cloud service
};

// A cloud converter chosen to convert the current, already analysed source
// again goes straight to the cloud transcription; every new source, and every
// local converter, is analysed first.
ConversionStart conversionStartFor(const SourceProfile &profile, bool resetsNormalization, bool isEffectiveSource,
                                   bool waveformHasSnapshot);

// "<title> selected · starting conversion…"
QString conversionStartingStatus(const SourceProfile &profile);
