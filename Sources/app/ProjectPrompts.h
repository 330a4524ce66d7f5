#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Every question the project commands put to the user. The controller holds
// one set; the application's are modal dialogs, tests put their own answers.
struct ProjectPrompts {
    enum class UnsavedChangesAnswer { save, cancel, discard };

    // A warning with a confirming button and "Cancel".
    struct Confirmation {
        QString message;
        QString informativeText;
        QString confirmButton;
    };
    struct NewProjectChoice {
        QString path;
        QString instrument; // empty when none was selected
    };
    // An open panel for one existing file.
    struct OpenRequest {
        QString title;
        QString message;
        QString prompt;
        QStringList nameFilters;
        bool projects = false; // "*.scrlom" folders are chosen as files
    };

    // "Save changes before …?" with "Save", "Cancel" and "Don’t Save".
    std::function<UnsavedChangesAnswer(const QString &message)> askToSaveChanges;
    std::function<bool(const Confirmation &)> confirm;
    std::function<void(const QString &message, const QString &informativeText)> showError;
    // The New Project panel with its instrument pop-up.
    std::function<std::optional<NewProjectChoice>(const QString &preselectedInstrument)> chooseNewProject;
    // The Save As panel.
    std::function<std::optional<QString>(const QString &suggestedName)> chooseSaveLocation;
    std::function<std::optional<QString>(const OpenRequest &)> chooseFileToOpen;

    // The instruments a new project can be made for, in the pop-up's order.
    static const QStringList &instruments();

    // Modal dialogs over the window `parent` returns.
    static ProjectPrompts modal(std::function<QWidget *()> parent);
};
