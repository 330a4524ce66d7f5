/*
 * Picks the first step of a conversion and words its status line.
 */
#include "documents/SourceConversionPlan.h"

#include "services/ConverterChoice.h"

ConversionStart conversionStartFor(const SourceProfile &profile, bool resetsNormalization, bool isEffectiveSource,
                                   bool waveformHasSnapshot)
{
    // All four conditions must hold: a cloud profile on the current, analysed source still goes
    // through analysis when normalization is being reset.
    if (!isOfflineConverter(profile) && !resetsNormalization && isEffectiveSource && waveformHasSnapshot)
        return ConversionStart::directCloudTranscription;
    return ConversionStart::analysis;
}

QString conversionStartingStatus(const SourceProfile &profile)
{
    return profile.title() + QStringLiteral(" selected · starting conversion…");
}
