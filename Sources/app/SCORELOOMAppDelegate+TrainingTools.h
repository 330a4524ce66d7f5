// Part of the body of class SCORELOOMAppDelegate (app/SCORELOOMAppDelegate.h),
// which includes it inside the class: the declarations of the training tools and the annotation review.
// Not a header of its own.

    // ---- Training library, submission and developer-key lock (AppDelegate+Training*.cpp) ----

    // The library folder, created with every missing folder above it.
    std::variant<QString, ScoreloomError> trainingLibraryRoot() const;
    // Every readable item of the library in row order; fails only when the
    // library folder cannot be made.
    std::variant<QList<ScoreloomTrainingSetRow>, ScoreloomError> trainingSetRows() const;
    // The distinct set names of the library, sorted; empty when it cannot be listed.
    QStringList existingTrainingSetNames() const;
    // The workspace as a training item records it, with `audioPath` as its audio.
    TrainingItemState currentTrainingItemState(const QString &audioPath) const;
    // Writes one item of `state` and `choices`; the outcome goes to the status line.
    void createTrainingSubmission(const TrainingItemState &state, const TrainingItemChoices &choices);
    // The developer key, the checks, then the submission sheet on the window.
    void submitForTraining();
    // Asks for the developer key each time; true only for the configured key, exactly.
    bool authorizeTrainingProcess();
    // From the constructor: any change of the notes or pedal events marks them
    // as edited since the MIDI import; the import itself clears the mark.
    void trackEditsSinceMIDIImport();
    // The lock's prompt (none: cancelled) and its wrong-key alert; empty: the
    // modal dialogs. Tests put their own.
    std::function<std::optional<QString>()> promptDeveloperKey;
    std::function<void()> showIncorrectDeveloperKeyAlert;
    // Starts the local training worker on a new item's record after a
    // submission to train at once; empty until the worker can be launched.
    std::function<void(const QUrl &metadataURL, const QString &modelTitle)> launchTrainingWorkerForItem;

    // ---- Annotation review (AppDelegate+AnnotationReview.cpp, AppDelegate+AnnotationApproval.cpp) ----

    // Asks for a manifest (a JSON file, or a folder holding "manifest.json")
    // and loads its first clip; unsaved review edits are asked about first.
    void openAnnotationReview();
    void previousAnnotationClip();
    void nextAnnotationClip();
    // `item`'s data is the shift in milliseconds; negative is earlier.
    void nudgeAnnotationAlignment(const QAction *item);
    // Writes the clips, the current one as the editors hold it, to the manifest.
    void saveAnnotationProgress();
    // Writes the clip's corrected MIDI and beats beside its audio and marks it
    // approved in the manifest.
    void approveAnnotationClip();
    // Starts the analysis of one clip's audio; refused while the engine is
    // busy or when the clip has no audio.
    void loadAnnotationClip(int index);
    // Shows the clip under review once its analysis has completed.
    void presentAnnotationNotes();
    // Copies the editors' notes and beat map into the clip under review, once
    // it is shown; a clip still loading is left as it is.
    void persistCurrentAnnotationInMemory();
    void leaveAnnotationMode();
    // Every analysis empties the editors: the clip shown takes their state
    // first, and is shown again from it once the analysis completes.
    void keepAnnotationClipThroughAnalysis();
    // A beat-map edit while a clip is shown: the clip is no longer approved.
    void annotationRhythmEdited();
    // Whether edits of the review would be lost: edits of the shown clip
    // since it was loaded or saved, or of earlier clips not yet written.
    bool hasUnsavedAnnotationReview() const;
    // Asks whether to save unsaved review edits first; true when the command
    // may go on (saved, not to be saved, or nothing to save).
    bool resolveUnsavedAnnotationReview(const QString &message);
    // The manifest's open panel; empty when cancelled. Tests put their own.
    std::function<QString()> chooseAnnotationManifest;

    // ---- Training-set manager and local training (AppDelegate+TrainingSets.cpp, AppDelegate+LocalTraining.cpp) ----

    // The developer key once, then the manager of the library's items until
    // "Done"; it is built anew from the library after every other button.
    void manageTrainingSets();
    // The edit dialog of one item; refusals go to the status line. Only a
    // failure to write the record is returned.
    std::optional<ScoreloomError> editTrainingSetItem(const ScoreloomTrainingSetRow &row);
    // Moves one item folder to the Trash; refusals go to the status line.
    // Only a failure of the move is returned.
    std::optional<ScoreloomError> removeTrainingSetItem(const ScoreloomTrainingSetRow &row);
    // Queues the items of `rows` in the set of `row` that may be queued and
    // starts the worker for them; a record that cannot be written is returned.
    std::optional<ScoreloomError> queueReadyTrainingSet(const ScoreloomTrainingSetRow &row,
                                                        const QList<ScoreloomTrainingSetRow> &rows);
    // The developer key, then every item of the library that may be queued
    // goes to the worker; the outcome goes to the status line.
    void trainReadyItemsLocally();
    // The developer key, then the monitor, whose page opens once it answers.
    void openTrainingMonitor();
    // Starts the worker on `metadataPaths` (the first is the one reported at
    // its end), or queues them for the worker that runs; the launcher's
    // texts go to the status line.
    TrainingWorkerStartResult launchLocalTrainingWorker(const QStringList &metadataPaths, const QString &modelTitle);
    void startLocalTrainingMonitor(bool openInBrowser);
    // Builds `trainingMonitor` and `localTrainingWorker` on `setup`; the
    // constructor uses this application's, tests a checkout of their own.
    void useLocalTrainingSetup(const LocalTrainingSetup &setup);
    // The manager's and the edit dialog's modal runs: the manager's response
    // (its selection stays readable in the dialog), and whether the edit was
    // saved. Empty: the dialogs themselves. Tests put their own.
    std::function<int(TrainingSetManagerDialog &)> runTrainingSetManager;
    std::function<bool(TrainingItemEditDialog &)> runTrainingItemEdit;
