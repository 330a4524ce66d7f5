/*
 * Asks only when a changed path meets an existing file.
 */
#include "app/controller/AdjustedSavePath.h"

#include <QFileInfo>
#include <QMessageBox>

bool mayWriteAdjustedPath(QWidget *parent, const QString &title, const QString &chosen, const QString &path,
                          const std::function<bool(const QString &path)> &confirm)
{
    // The comparison is textual: two spellings of one file count as different paths.
    if (path == chosen || !QFileInfo::exists(path))
        return true;
    if (confirm)
        return confirm(path);
    // Dismissing the box with Escape counts as No.
    return QMessageBox::question(parent, title,
                                 QStringLiteral("“%1” already exists. Do you want to replace it?")
                                     .arg(QFileInfo(path).fileName()))
           == QMessageBox::Yes;
}
