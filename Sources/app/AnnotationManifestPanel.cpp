/*
 * Runs a modal file dialog that can return either a file or a folder. The subclass intercepts
 * acceptance and records a folder itself, and the function prefers that record to the dialog's
 * ordinary selection.
 */
#include "app/AnnotationManifestPanel.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// Qt's dialog either chooses files or folders; this one takes a folder when
// the accept button is pressed on it.
class ManifestFileDialog : public QFileDialog {
public:
    explicit ManifestFileDialog(QWidget *parent)
        : QFileDialog(parent, QStringLiteral("Open Scoreloom Annotation Review"))
    {
        // The accept() override depends on Qt's own dialog handling the button.
        setOption(QFileDialog::DontUseNativeDialog);
        setWindowModality(Qt::ApplicationModal);
        setFileMode(QFileDialog::ExistingFile);
        setNameFilters({QStringLiteral("Review manifests (*.json)"), QStringLiteral("All files (*)")});
    }

    QString chosen;

    void accept() override
    {
        const QStringList files = selectedFiles();
        // In ExistingFile mode the base accept() would enter the folder and stay open, so a folder
        // closes the dialog here.
        if (files.size() == 1 && QFileInfo(files.first()).isDir()) {
            chosen = files.first();
            done(QDialog::Accepted);
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

QString chooseAnnotationManifestPath(QWidget *parent)
{
    ManifestFileDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (!dialog.chosen.isEmpty())
        return dialog.chosen;
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
