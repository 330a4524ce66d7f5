/*
 * Saves a project either as a plain JSON file, which points to its media by absolute path, or as a
 * package that holds copies of them. PackageSave plans the members, copies those not yet in the
 * package to hidden temporaries, renames them over the old members, and writes the instrument
 * state and then the project file, so that the JSON names files already in place. When a copy
 * fails, the save still goes on if the package holds every file the project needs, and the result
 * carries the failure.
 */
#include "documents/ProjectWriter.h"

#include "documents/ProjectErrors.h"
#include "documents/ProjectInstrumentState.h"
#include "documents/ProjectJSONWriter.h"
#include "documents/ProjectPaths.h"
#include "documents/ProjectSaveFile.h"
#include "documents/ProjectSourceTimeBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool sameFile(const QString &a, const QString &b)
{
    if (absoluteClean(a) == absoluteClean(b))
        return true;
    // Catches one file reached by two paths, such as through a symbolic link. canonicalFilePath()
    // is empty for a missing file, and two missing files must not match on that.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

bool sameOptionalFile(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Two absent paths count as the same, so a caller must also test that there is a tempo map at
    // all.
    if (!a || !b)
        return !a && !b;
    return absoluteClean(*a) == absoluteClean(*b);
}

// One file to be copied into the package: where it comes from, the member it
// becomes, and how far the copy got.
struct Member {
    QString original;
    QString relativePath; // "Media/source.wav"
    QString finalPath;
    QString temporaryPath;
    // False when the original already is the member, which would otherwise be copied onto itself.
    bool needsCopy = false;
    bool inPlace = false; // the member holds the original's data
};

// One save into one package. The input and the faults are held by reference, so both must outlive
// the object. run() sets the has* flags before copyMembers() reads them, and stopped_ and
// copyFailure_ carry the outcome of a step that did not succeed back to run().
class PackageSave {
public:
    PackageSave(const QString &target, const ProjectSaveInput &input, const ProjectSaveFaults &faults)
        : package_(absoluteClean(target)), input_(input), faults_(faults)
    {
    }

    ProjectWriter::Outcome run();

private:
    ProjectSaveFault fault(ProjectSaveStep step) const
    {
        return faults_ ? faults_(step) : ProjectSaveFault::none;
    }

    // Runs `operation` unless the step is made to fail; records the failure.
    template <typename Operation>
    bool step(ProjectSaveStep which, const QString &path, Operation operation)
    {
        const ProjectSaveFault injected = fault(which);
        // A stop leaves copyFailure_ unset, whereas a failure sets it below. run() therefore has
        // to test stopped_ before it dereferences copyFailure_.
        if (injected == ProjectSaveFault::stop) {
            stopped_ = true;
            return false;
        }
        QString reason;
        if (injected == ProjectSaveFault::fail)
            reason = QStringLiteral("simulated failure");
        else if (const std::optional<QString> failure = operation())
            reason = *failure;
        else
            return true;
        copyFailure_ = ProjectErrors::writeFailedError(path, reason);
        return false;
    }

    bool makeDirectory(ProjectSaveStep which, const QString &path)
    {
        return step(which, path, [&]() -> std::optional<QString> {
            if (QDir().mkpath(path))
                return std::nullopt;
            return QStringLiteral("the folder could not be created");
        });
    }

    Member plan(const QString &original, const QString &folder, const QString &name) const
    {
        Member member;
        member.original = original;
        member.relativePath = folder + QLatin1Char('/') + name;
        member.finalPath = package_ + QLatin1Char('/') + member.relativePath;
        // "source.wav" in "Media" gets the temporary "Media/.source.wav.saving". It lies in the
        // same folder as the final file, so the later rename need not cross file systems.
        member.temporaryPath = package_ + QLatin1Char('/') + folder + QStringLiteral("/.") + name
                               + QStringLiteral(".saving");
        member.needsCopy = !sameFile(original, member.finalPath);
        member.inPlace = !member.needsCopy;
        return member;
    }

    bool copy(ProjectSaveStep which, const Member &member)
    {
        if (!member.needsCopy)
            return true;
        return step(which, member.finalPath, [&]() -> std::optional<QString> {
            // QFile::copy() refuses to overwrite, so a temporary left by a stopped save has to go
            // first.
            QFile::remove(member.temporaryPath);
            QFile source(member.original);
            if (!source.copy(member.temporaryPath))
                return source.errorString();
            return std::nullopt;
        });
    }

    bool replace(ProjectSaveStep which, Member &member)
    {
        if (!member.needsCopy)
            return true;
        const bool done = step(which, member.finalPath, [&]() -> std::optional<QString> {
            // On POSIX systems std::rename() replaces an existing member in one step, whereas
            // QFile::rename() refuses an existing target.
            if (std::rename(QFile::encodeName(member.temporaryPath).constData(),
                            QFile::encodeName(member.finalPath).constData())
                != 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            return std::nullopt;
        });
        // Once true, reference() gives the package copy; while false, removeTemporaries() still
        // deletes the temporary.
        member.inPlace = done;
        return done;
    }

    void removeTemporaries() const
    {
        // A default Member has needsCopy false, so a MIDI file or tempo map that was not planned
        // is passed over.
        for (const Member *member : {&source_, &midi_, &tempoMap_}) {
            if (member->needsCopy && !member->inPlace)
                QFile::remove(member->temporaryPath);
        }
    }

    bool copyMembers();
    // The stored path of a member: its package copy when in place, else the
    // original's path inside the package; none when it lies outside.
    std::optional<QString> reference(const Member &member) const;

    QString package_;
    const ProjectSaveInput &input_;
    const ProjectSaveFaults &faults_;
    Member source_, midi_, tempoMap_;
    bool hasMIDI_ = false, hasTempoMap_ = false, tempoMapIsMIDI_ = false;
    bool stopped_ = false;
    std::optional<ScoreloomError> copyFailure_;
};

// Plans the members before touching the disk, so that run() can ask for their references even when
// the first folder cannot be made. The copies all come before the first rename: a copy that fails
// leaves the old members as they were. Returns false at the first step that fails or stops.
bool PackageSave::copyMembers()
{
    using Step = ProjectSaveStep;
    const QString media = QLatin1String(ProjectPaths::mediaFolder);
    const QString midiFolder = QLatin1String(ProjectPaths::midiFolder);
    source_ = plan(input_.effectiveSourcePath, media,
                   ProjectPaths::copyName(QStringLiteral("source"), input_.effectiveSourcePath, QStringLiteral("wav")));
    if (hasMIDI_)
        midi_ = plan(*input_.importedMIDIPath, midiFolder,
                     ProjectPaths::copyName(QStringLiteral("source"), *input_.importedMIDIPath, QStringLiteral("mid")));
    // A tempo map that is the imported MIDI file itself gets no second copy; it shares the member
    // midi_.
    if (hasTempoMap_ && !tempoMapIsMIDI_)
        tempoMap_ = plan(*input_.importedTempoMapPath, midiFolder,
                         ProjectPaths::copyName(QStringLiteral("tempo-map"), *input_.importedTempoMapPath,
                                                QStringLiteral("mid")));

    if (!makeDirectory(Step::createPackage, package_) || !makeDirectory(Step::createMedia, package_ + '/' + media)
        || !copy(Step::copySource, source_))
        return false;
    if ((hasMIDI_ || hasTempoMap_) && !makeDirectory(Step::createMIDI, package_ + '/' + midiFolder))
        return false;
    if ((hasMIDI_ && !copy(Step::copyMIDI, midi_)) || (hasTempoMap_ && !tempoMapIsMIDI_ && !copy(Step::copyTempoMap, tempoMap_)))
        return false;
    // The renames run one by one, so a failure can leave the source in place and the MIDI file
    // not; `inPlace` records this for each member.
    return replace(Step::replaceSource, source_) && (!hasMIDI_ || replace(Step::replaceMIDI, midi_))
           && (!hasTempoMap_ || tempoMapIsMIDI_ || replace(Step::replaceTempoMap, tempoMap_));
}

std::optional<QString> PackageSave::reference(const Member &member) const
{
    if (member.inPlace)
        return member.relativePath;
    return ProjectPaths::pathInside(member.original, package_);
}

ProjectWriter::Outcome PackageSave::run()
{
    hasMIDI_ = input_.importedMIDIPath.has_value();
    hasTempoMap_ = input_.importedTempoMapPath.has_value();
    tempoMapIsMIDI_ = sameOptionalFile(input_.importedMIDIPath, input_.importedTempoMapPath);

    const bool copied = copyMembers();
    // A stop returns before the cleanup, so temporaries made so far stay on disk.
    if (stopped_)
        return ProjectErrors::writeFailedError(package_, QStringLiteral("the save was stopped"));
    removeTemporaries();

    ProjectSaveResult result;
    TranscriptionProject project = input_.project;
    // Tests the member, not `copied`: when only a later file fails, the package already holds the
    // working audio, which the times fit without a shift.
    if (source_.inPlace) {
        project.sourcePath = source_.relativePath;
    } else {
        // The project refers to the source the work came from, so the beat
        // map and the notes move onto its axis.
        project = ProjectSourceTimeBase::onSourceAxis(std::move(project), input_.effectiveSourceOffset);
        project.sourcePath = ProjectPaths::pathInside(input_.sourcePath, package_);
    }
    if (!copied)
        result.copyFailure = copyFailure_;
    std::optional<QString> midiReference, tempoReference;
    if (hasMIDI_)
        midiReference = reference(midi_);
    if (hasTempoMap_)
        tempoReference = tempoMapIsMIDI_ ? midiReference : reference(tempoMap_);
    // True only after a failed copy, since on success each member is in place and has a reference;
    // copyFailure_ is therefore set here. The old project file has not been touched yet.
    if (!project.sourcePath || (hasMIDI_ && !midiReference) || (hasTempoMap_ && !tempoReference))
        return *copyFailure_;
    project.midiSourcePath = midiReference;
    project.tempoMapSourcePath = tempoReference;
    // Tells the caller where the imported files now lie: the package copy when it is in place,
    // otherwise the path that was given.
    result.importedMIDIPath = hasMIDI_ && midi_.inPlace ? std::optional(midi_.finalPath) : input_.importedMIDIPath;
    result.importedTempoMapPath = input_.importedTempoMapPath;
    if (hasTempoMap_)
        result.importedTempoMapPath = tempoMapIsMIDI_ ? result.importedMIDIPath
                                      : tempoMap_.inPlace ? std::optional(tempoMap_.finalPath)
                                                          : input_.importedTempoMapPath;

    project.audioUnitStatePath.reset();
    // Written only when all members are in place. A state that cannot be encoded or written does
    // not fail the save: the path stays reset, so the project names no state file.
    if (copied && input_.instrumentState) {
        const QString statePath = package_ + QLatin1Char('/') + QLatin1String(ProjectPaths::stateFileName);
        const ProjectSaveFault injected = fault(ProjectSaveStep::writeState);
        if (injected == ProjectSaveFault::stop)
            return ProjectErrors::writeFailedError(statePath, QStringLiteral("the save was stopped"));
        const std::optional<QByteArray> state = ProjectInstrumentState::encode(*input_.instrumentState);
        if (state && !writeFileAtomically(statePath, *state, injected == ProjectSaveFault::fail))
            project.audioUnitStatePath = QLatin1String(ProjectPaths::stateFileName);
    }

    const QString jsonPath = package_ + QLatin1Char('/') + QLatin1String(ProjectPaths::projectFileName);
    const ProjectSaveFault injected = fault(ProjectSaveStep::writeProject);
    if (injected == ProjectSaveFault::stop)
        return ProjectErrors::writeFailedError(jsonPath, QStringLiteral("the save was stopped"));
    // The last write of the save: when it fails, the old project file is still whole.
    if (const std::optional<QString> failure = writeFileAtomically(jsonPath, ProjectJSONWriter::serialize(project),
                                                                   injected == ProjectSaveFault::fail))
        return ProjectErrors::writeFailedError(jsonPath, *failure);
    result.written = std::move(project);
    return result;
}

ProjectWriter::Outcome savePlain(const QString &target, const ProjectSaveInput &input, const ProjectSaveFaults &faults)
{
    // A plain file refers to the original source, not to the working audio, so the times move onto
    // the source's axis whenever the offset is not 0.
    TranscriptionProject project = ProjectSourceTimeBase::onSourceAxis(input.project, input.effectiveSourceOffset);
    project.sourcePath = absoluteClean(input.sourcePath);
    project.midiSourcePath.reset();
    project.tempoMapSourcePath.reset();
    if (input.importedMIDIPath)
        project.midiSourcePath = absoluteClean(*input.importedMIDIPath);
    if (input.importedTempoMapPath)
        project.tempoMapSourcePath = absoluteClean(*input.importedTempoMapPath);
    // A plain save writes no state file, so it must not name one.
    project.audioUnitStatePath.reset();

    const ProjectSaveFault injected = faults ? faults(ProjectSaveStep::writeProject) : ProjectSaveFault::none;
    if (injected == ProjectSaveFault::stop)
        return ProjectErrors::writeFailedError(target, QStringLiteral("the save was stopped"));
    if (const std::optional<QString> failure =
            writeFileAtomically(target, ProjectJSONWriter::serialize(project), injected == ProjectSaveFault::fail))
        return ProjectErrors::writeFailedError(target, *failure);
    // Nothing was copied, so the imported paths go back as given and there is no copy failure.
    return ProjectSaveResult{std::move(project), input.importedMIDIPath, input.importedTempoMapPath, std::nullopt};
}

} // namespace

ProjectWriter::Outcome ProjectWriter::save(const QString &target, const ProjectSaveInput &input,
                                           const ProjectSaveFaults &faults)
{
    if (!ProjectPaths::isPackage(target))
        return savePlain(target, input, faults);
    return PackageSave(target, input, faults).run();
}

std::optional<ScoreloomError> ProjectWriter::createEmptyPackage(const QString &target,
                                                                const TranscriptionProject &project,
                                                                const std::optional<QVariantMap> &instrumentState)
{
    if (!QDir().mkpath(target))
        return ProjectErrors::writeFailedError(target, QStringLiteral("the folder could not be created"));
    TranscriptionProject empty = project;
    empty.audioUnitStatePath.reset();
    // As in a package save, a state that fails to encode or write only leaves its path absent; the
    // folder and the project file decide success.
    if (instrumentState) {
        const std::optional<QByteArray> state = ProjectInstrumentState::encode(*instrumentState);
        const QString statePath = target + QLatin1Char('/') + QLatin1String(ProjectPaths::stateFileName);
        if (state && !writeFileAtomically(statePath, *state))
            empty.audioUnitStatePath = QLatin1String(ProjectPaths::stateFileName);
    }
    const QString jsonPath = target + QLatin1Char('/') + QLatin1String(ProjectPaths::projectFileName);
    if (const std::optional<QString> failure =
            writeFileAtomically(jsonPath, ProjectJSONWriter::serialize(empty, ProjectJSONWriter::Keys::emptyPackage)))
        return ProjectErrors::writeFailedError(jsonPath, *failure);
    return std::nullopt;
}
