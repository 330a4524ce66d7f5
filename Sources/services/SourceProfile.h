#pragma once

#include <QList>
#include <QString>
#include <optional>

// The converter model choice: which model turns the audio into notes. Thirteen
// fixed profiles plus `cloud`, a model of the published catalog named by its
// identifier. The raw value is the profile's stable name in project files, in
// the catalog and on the wire.
//
// Where a profile runs follows from its cloud model identifier and
// `usesTrainedAI()`: without an identifier and without a trained model it runs
// on the local engine; without an identifier but with a trained model it is a
// legacy profile, refused for new transcriptions; with an identifier it runs on
// the cloud service.
class SourceProfile {
public:
    enum class Kind {
        automatic,
        piano,
        pianoAI,
        pianoAI132,
        guitar,
        guitarPicked,
        guitarStrummed,
        bass,
        voice,
        drums,
        vocalSolo,
        vocalHarmony,
        vocalHarmonyRefined,
        cloud,
    };

    // A fixed profile; `Kind::cloud` without an identifier is not one.
    SourceProfile(Kind kind);
    static SourceProfile cloud(const QString &identifier);

    // A fixed raw value gives its profile (exact comparison); any other text of
    // one lower-case ASCII letter followed by up to 63 lower-case letters,
    // digits or underscores gives a catalog model; anything else gives none.
    static std::optional<SourceProfile> fromRawValue(const QString &rawValue);

    // The thirteen fixed profiles in their declared order.
    static QList<SourceProfile> fixedProfiles();

    Kind kind() const { return kind_; }
    QString rawValue() const;
    QString title() const;
    bool usesTrainedAI() const;
    // Absent for the local and the legacy profiles; otherwise the raw value.
    std::optional<QString> cloudModelIdentifier() const;
    bool isLegacy() const { return !cloudModelIdentifier() && usesTrainedAI(); }

    // Profiles are equal when their raw values are: a catalog model named
    // "drums" is the drum-set profile.
    bool operator==(const SourceProfile &other) const { return rawValue() == other.rawValue(); }

private:
    SourceProfile(Kind kind, QString identifier) : kind_(kind), identifier_(std::move(identifier)) {}

    Kind kind_;
    QString identifier_; // the catalog identifier of a `cloud` profile
};

// The converter menu item's tool tip for the selected profile.
QString converterMenuToolTip(const SourceProfile &selected);
