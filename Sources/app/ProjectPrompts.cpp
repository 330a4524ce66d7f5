/*
 * Puts the project commands' questions to the user as blocking, application-modal dialogs. modal()
 * fills a ProjectPrompts with callbacks that forward to the functions above it, each of which
 * builds its dialog on the stack, runs it and turns the outcome into a plain value. The file
 * choosers share PackageFileDialog, which can treat a project folder as a single item. A cancelled
 * chooser gives an empty optional.
 */
#include "app/ProjectPrompts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Goes by the name alone, ignoring case: "Song.v2.SCRLOM" counts, since suffix() is the part after
// the last dot. Whether the path exists or is a folder is not looked at.
bool isPackage(const QString &path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("scrlom");
}

// Qt's own dialog, which would step into a "*.scrlom" folder as into any other:
// entering one chooses it instead.
class PackageFileDialog : public QFileDialog {
public:
    PackageFileDialog(QWidget *parent, const QString &title, bool choosesPackages = true)
        : QFileDialog(parent, title)
    {
        // The step-in handling below and the rows of addRow() depend on Qt's own widgets and
        // layout, which a native dialog does not offer.
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::DontConfirmOverwrite); // the commands ask about a package themselves
        setWindowModality(Qt::ApplicationModal);
        // Without the connection, a package folder opens like any other folder.
        if (!choosesPackages)
            return;
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString &directory) {
            if (!isPackage(directory))
                return;
            // The path is kept before the dialog moves back to the parent folder, because
            // selectedFiles() need not name the package after that; run() therefore looks at
            // package_ first.
            package_ = QDir::cleanPath(directory);
            setDirectory(QFileInfo(package_).absolutePath());
            done(QDialog::Accepted);
        });
    }

    std::optional<QString> run()
    {
        if (exec() != QDialog::Accepted)
            return std::nullopt;
        if (!package_.isEmpty())
            return package_;
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return std::nullopt;
        return files.first();
    }

    // Adds a row of `label` and `field` under the dialog's own rows.
    void addRow(QWidget *label, QWidget *field)
    {
        // Relies on QFileDialog laying out its widgets in a grid; with another layout no row is
        // added. rowCount() is the first row below those in use, so repeated calls stack
        // downwards.
        if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
            const int row = grid->rowCount();
            grid->addWidget(label, row, 0);
            grid->addWidget(field, row, 1);
        }
    }

private:
    QString package_;
};

// Only a click on one of the two named buttons leads to save or discard. Escape or closing the
// window counts as cancel, so no edits are dropped by accident.
ProjectPrompts::UnsavedChangesAnswer askToSaveChanges(QWidget *parent, const QString &message)
{
    QMessageBox alert(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, parent);
    alert.setInformativeText(QStringLiteral("Unsaved waveform, beat-map, and MIDI-note edits will be lost."));
    alert.setWindowModality(Qt::ApplicationModal);
    QPushButton *save = alert.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *discard = alert.addButton(QStringLiteral("Don’t Save"), QMessageBox::DestructiveRole);
    alert.setDefaultButton(save);
    alert.exec();
    // For buttons added by hand the return value of exec() does not identify the button, so the
    // clicked button is compared by pointer.
    if (alert.clickedButton() == save)
        return ProjectPrompts::UnsavedChangesAnswer::save;
    if (alert.clickedButton() == discard)
        return ProjectPrompts::UnsavedChangesAnswer::discard;
    return ProjectPrompts::UnsavedChangesAnswer::cancel;
}

bool confirm(QWidget *parent, const ProjectPrompts::Confirmation &question)
{
    QMessageBox alert(QMessageBox::Warning, QString(), question.message, QMessageBox::NoButton, parent);
    alert.setInformativeText(question.informativeText);
    alert.setWindowModality(Qt::ApplicationModal);
    QPushButton *confirming = alert.addButton(question.confirmButton, QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return confirms, although the box is a warning; Escape still means no.
    alert.setDefaultButton(confirming);
    alert.exec();
    return alert.clickedButton() == confirming;
}

void showError(QWidget *parent, const QString &message, const QString &informativeText)
{
    QMessageBox alert(QMessageBox::Warning, QString(), message, QMessageBox::Ok, parent);
    alert.setInformativeText(informativeText);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.exec();
}

std::optional<ProjectPrompts::NewProjectChoice> chooseNewProject(QWidget *parent, const QString &preselected)
{
    PackageFileDialog dialog(parent, QStringLiteral("New Scoreloom Project"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Create Project"));
    dialog.selectFile(QStringLiteral("Untitled.scrlom"));
    // The empty label fills the first column, so the text lines up with the fields in the second.
    dialog.addRow(new QLabel, new QLabel(QStringLiteral("Choose a project name, location, and instrument.")));
    auto *label = new QLabel(QStringLiteral("Instrument"));
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    auto *instrument = new QComboBox;
    instrument->addItems(ProjectPrompts::instruments());
    instrument->setMinimumWidth(280);
    // An unknown name gives the index -1, which clears the selection; currentText() is then empty,
    // and so is the instrument in the result.
    instrument->setCurrentIndex(int(ProjectPrompts::instruments().indexOf(preselected)));
    dialog.addRow(label, instrument);
    const std::optional<QString> path = dialog.run();
    if (!path)
        return std::nullopt;
    return ProjectPrompts::NewProjectChoice{*path, instrument->currentText()};
}

// Stepping into an existing package picks it as the place to save, as in the other choosers that
// accept packages.
std::optional<QString> chooseSaveLocation(QWidget *parent, const QString &suggestedName)
{
    PackageFileDialog dialog(parent, QStringLiteral("Save Scoreloom Project"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggestedName);
    return dialog.run();
}

std::optional<QString> chooseFileToOpen(QWidget *parent, const ProjectPrompts::OpenRequest &request)
{
    PackageFileDialog dialog(parent, request.title, request.projects);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // This mode takes files only; a package, being a folder, is chosen through the step-in
    // handling when request.projects is set.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(request.nameFilters);
    // An empty prompt keeps the button text Qt provides.
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.message.isEmpty())
        dialog.addRow(new QLabel, new QLabel(request.message));
    return dialog.run();
}

} // namespace

const QStringList &ProjectPrompts::instruments()
{
    static const QStringList names{"Piano", "Guitar", "Bass", "Drums", "Voice", "Strings", "Brass", "Woodwinds", "Other"};
    return names;
}

// The parent function is copied into each callback and called whenever a dialog opens, so the
// dialog goes over the window that is current then, not the one at the time of this call.
ProjectPrompts ProjectPrompts::modal(std::function<QWidget *()> parent)
{
    ProjectPrompts prompts;
    // The leading :: is needed because inside this member function the plain name would find the
    // data member of the same name.
    prompts.askToSaveChanges = [parent](const QString &message) { return ::askToSaveChanges(parent(), message); };
    prompts.confirm = [parent](const Confirmation &question) { return ::confirm(parent(), question); };
    prompts.showError = [parent](const QString &message, const QString &informativeText) {
        ::showError(parent(), message, informativeText);
    };
    prompts.chooseNewProject = [parent](const QString &preselected) { return ::chooseNewProject(parent(), preselected); };
    prompts.chooseSaveLocation = [parent](const QString &name) { return ::chooseSaveLocation(parent(), name); };
    prompts.chooseFileToOpen = [parent](const OpenRequest &request) { return ::chooseFileToOpen(parent(), request); };
    return prompts;
}
