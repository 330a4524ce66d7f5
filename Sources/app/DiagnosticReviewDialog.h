#pragma once

#include "documents/DiagnosticReviewAnswers.h"

#include <QDialog>
#include <QList>
#include <optional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

// The questionnaire shown before a diagnostic report is saved: five ratings,
// two groups of check boxes, a free comment and what the package includes.
// Made anew for each report, so every run starts from the defaults.
class DiagnosticReviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit DiagnosticReviewDialog(QWidget *parent = nullptr);

    DiagnosticReviewAnswers answers() const;

    // The controls, in the order they are shown.
    const QList<QComboBox *> &ratings() const { return ratings_; }
    const QList<QCheckBox *> &missedNoteBoxes() const { return missedNoteBoxes_; }
    const QList<QCheckBox *> &ghostSourceBoxes() const { return ghostSourceBoxes_; }
    QPlainTextEdit *comments() const { return comments_; }
    QCheckBox *includesCorrectedMIDI() const { return includesCorrectedMIDI_; }
    QCheckBox *includesSourceAudio() const { return includesSourceAudio_; }

private:
    QList<QComboBox *> ratings_;
    QList<QCheckBox *> missedNoteBoxes_;
    QList<QCheckBox *> ghostSourceBoxes_;
    QPlainTextEdit *comments_ = nullptr;
    QCheckBox *includesCorrectedMIDI_ = nullptr;
    QCheckBox *includesSourceAudio_ = nullptr;
};

// Runs the dialog application-modally; the answers when the user chose
// "Choose Save Location…".
std::optional<DiagnosticReviewAnswers> runDiagnosticReviewDialog(QWidget *parent);
