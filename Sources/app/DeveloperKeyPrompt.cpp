/*
 * Asks for a developer key in a modal dialog and shows an alert for a wrong one. The dialog just
 * collects the text, and runDeveloperKeyPrompt hands it to its caller. Each run builds a new
 * dialog on the stack, so the field starts out empty.
 */
#include "app/DeveloperKeyPrompt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

DeveloperKeyPrompt::DeveloperKeyPrompt(QWidget *parent) : QDialog(parent)
{
    const QString title = QStringLiteral("Locked Process");
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);

    // The labels, the field and the button box are made without a parent; adding them to the
    // dialog's layout makes the dialog their owner.
    auto *icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *message = new QLabel(title);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto *informative = new QLabel(QStringLiteral("This is a locked process. Enter your developer key."));
    informative->setWordWrap(true);

    keyField_ = new QLineEdit;
    keyField_->setEchoMode(QLineEdit::Password);
    keyField_->setPlaceholderText(QStringLiteral("Developer key"));
    keyField_->setFixedSize(280, 24);

    auto *buttons = new QDialogButtonBox;
    QPushButton *unlock = buttons->addButton(QStringLiteral("Unlock"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    unlock->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(keyField_);
    layout->addWidget(buttons);
    keyField_->setFocus();
}

std::optional<QString> runDeveloperKeyPrompt(QWidget *parent)
{
    DeveloperKeyPrompt prompt(parent);
    // This blocks in a nested event loop until the dialog closes. Closing the window counts as a
    // rejection, like "Cancel".
    const bool unlocked = prompt.exec() == QDialog::Accepted;
    // The text has to be taken out before the field is cleared. Clearing comes before the test
    // below, so it happens after a cancel as well.
    QString typed = prompt.keyField()->text();
    prompt.keyField()->clear();
    // "Unlock" with an empty field returns an empty string, which callers can tell apart from the
    // missing value of a cancel.
    if (!unlocked)
        return std::nullopt;
    return typed;
}

void runIncorrectDeveloperKeyAlert(QWidget *parent)
{
    QMessageBox alert(QMessageBox::Critical, QStringLiteral("Incorrect Developer Key"),
                      QStringLiteral("Incorrect Developer Key"), QMessageBox::Ok, parent);
    alert.setInformativeText(QStringLiteral("This training process remains locked."));
    alert.setWindowModality(Qt::ApplicationModal);
    alert.exec();
}
