// Part of the body of class SCORELOOMAppDelegate (app/SCORELOOMAppDelegate.h),
// which includes it inside the class: the declarations of the account, cloud transcription, audio inputs and recording.
// Not a header of its own.

    // ---- Account (AppDelegate+Account.cpp) ----

    // The menu's "Account…": shows the window, then refreshes the account.
    void openAccountWindow();
    // Rebuilds the window's profile card and brings the window to the front.
    void showAccount();
    // Loads the account of the saved session, unless a task runs or none is saved.
    void refreshDesktopAccount();
    // "Sign In": the trimmed email and the password, or the message that both are needed.
    void signInDesktopAccount();
    void submitDesktopSignIn(const QString &email, const QString &password);
    // "Sign In…": the form, filled from the saved credentials when both fields are empty.
    void expandDesktopAccountSignIn();
    // "Sign Out": stops the running task and forgets the session and the saved credentials.
    void signOutDesktopAccount();
    // Empties the form and folds it up, whenever the session forgets the account.
    void clearDesktopAccount();
    // At launch: one refresh, then one every 300 s.
    void startDesktopAccountRefresh();
    bool isAccountWindowVisible() const;
    // The account, its message and its one running task; made on first use.
    DesktopAccountSession &desktopAccount();
    // The window and its two fields, made together on first use.
    QWidget &ensureAccountWindow();

    // ---- Cloud transcription (AppDelegate+CloudTranscription.cpp) ----

    // The cloud half of transcription job `job`: the range rendered to a
    // temporary WAV file first when the service cannot take `source` as it
    // is, then the upload. `onEvent` and `onCompletion` are the job's own.
    void beginCloudPreview(const QUrl &source, const QString &model, bool detectBeats, TrimRange range,
                           const QUuid &job, std::function<void(const EngineEvent &)> onEvent,
                           std::function<void(const std::optional<ScoreloomError> &)> onCompletion);
    // Whether the upload of `source` over `range` has to be rendered first.
    bool cloudUploadNeedsRender(const QUrl &source, TrimRange range) const;
    // ---- Audio inputs and recording (AppDelegate+AudioInputs.cpp, AppDelegate+Recording.cpp) ----

    // The recording engine, made on first use with the backend
    // `makeAudioInputBackend` gives (the sound system's devices unless a test
    // sets another).
    AudioRecorder &audioRecorder();
    // The input devices, sorted by name.
    std::vector<AudioInputDevice> availableAudioInputs();
    // "all channels", "stereo channels 1–2" or "mono channel 3".
    static QString audioChannelDescription(const std::optional<QList<int>> &channels);
    // Refills the Audio Input submenu and `audioInputMenuItems`.
    void rebuildAudioInputMenu(QMenu *menu);
    // "Refresh Inputs": rebuilds the sender's menu; a sender without one changes nothing.
    void refreshAudioInputs(QAction *sender);
    // The action of every input choice; the choice is the item's data.
    void selectAudioInput(QAction *item);
    // The Record button: stops a take and loads it, disarms, or arms.
    void toggleRecording();
    void armRecording();
    void disarmRecording(const std::optional<QString> &message);
    // Play while armed starts a take; Play during a take stops and loads it.
    // False when neither applies and Play plays.
    bool routePlayToRecording();
    void startRecording();
    // Ends a take (or only disarms); with `loadRecording` the take becomes the
    // source and is analysed.
    void stopRecording(bool loadRecording);
    // Where takes are written: "Scoreloom/Recordings" in the application data
    // folder, made when missing; empty when it cannot be made.
    static QString recordingsFolder();
