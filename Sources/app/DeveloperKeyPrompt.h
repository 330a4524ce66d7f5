#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;

// "Locked Process": one masked field for the developer key, "Unlock" (the
// default button, so Return presses it) and "Cancel" (Escape).
class DeveloperKeyPrompt : public QDialog {
    Q_OBJECT

public:
    explicit DeveloperKeyPrompt(QWidget *parent = nullptr);

    QLineEdit *keyField() const { return keyField_; }

private:
    QLineEdit *keyField_ = nullptr;
};

// Runs the prompt application-modally: the typed text when "Unlock" was
// pressed, none when it was cancelled. The field is emptied before the
// prompt goes, so the text lives no longer than the answer.
std::optional<QString> runDeveloperKeyPrompt(QWidget *parent);

// "Incorrect Developer Key", application-modal, with one "OK" button.
void runIncorrectDeveloperKeyAlert(QWidget *parent);
