/*
 * Builds and runs the modal form that asks for the options of one MIDI export. The pop-ups are
 * filled from the tagged lists of MainMenuTables, and each entry carries its tag as item data, so
 * tags rather than row numbers travel from the initial options to the selection and back into the
 * result. The caller's options are only read; the answer is a new value, or an empty optional
 * after a cancel.
 */
#include "app/MIDIExportOptionsDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Selects by tag, not by position. findData() gives -1 for a tag that is not in the list, and the
// row of fallbackTag is then shown: a strength of 60 matches none of 25, 50, 75 and 100, so the
// pop-up shows 100%. The fallback tag must itself be in the list, or nothing is selected.
QComboBox *choicePopUp(const QList<MIDIExportChoice> &choices, int selectedTag, int fallbackTag)
{
    auto *popUp = new QComboBox;
    for (const MIDIExportChoice &choice : choices)
        popUp->addItem(choice.title, choice.tag);
    int index = popUp->findData(selectedTag);
    popUp->setCurrentIndex(index >= 0 ? index : popUp->findData(fallbackTag));
    return popUp;
}

QLabel *secondaryLabel(const QString &text, int pointSize, bool semibold)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSize(pointSize);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// The list is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const QList<MIDIExportChoice> &midiExportTimingChoices()
{
    static const QList<MIDIExportChoice> choices = MainMenuTables::quantization();
    return choices;
}

const QList<MIDIExportChoice> &midiExportStrengthChoices()
{
    static const QList<MIDIExportChoice> choices = MainMenuTables::quantizationStrength();
    return choices;
}

std::optional<MIDIExportOptions> runMIDIExportOptionsDialog(QWidget *parent, const MIDIExportOptions &initial)
{
    // The dialog lives on the stack and comes to own the fields through its layouts, so their
    // values have to be read before this function returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Create MIDI File"));
    auto *stack = new QVBoxLayout(&dialog);
    stack->setSpacing(9);
    stack->setContentsMargins(10, 10, 10, 8);

    auto *tempo = new QComboBox;
    tempo->addItems({QStringLiteral("Variable Tempo (Edited Beat Map)"), QStringLiteral("Steady Tempo")});
    // Row 0 means variable tempo here and again where the result is built, so reordering the two
    // entries means changing both places.
    tempo->setCurrentIndex(initial.variableTempo ? 0 : 1);
    auto *steadyBPM = new QLineEdit(initial.steadyBPMText);
    steadyBPM->setAlignment(Qt::AlignRight);
    steadyBPM->setToolTip(QStringLiteral("Tempo used when Steady Tempo is selected"));
    // A grid or strength read from a project that matches no choice shows the default choice.
    QComboBox *timing = choicePopUp(midiExportTimingChoices(), initial.timingTag, -1);
    QComboBox *strength = choicePopUp(midiExportStrengthChoices(), initial.strengthTag, 100);

    auto *grid = new QFormLayout;
    grid->setVerticalSpacing(8);
    grid->setHorizontalSpacing(12);
    grid->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    grid->addRow(QStringLiteral("Tempo"), tempo);
    grid->addRow(QStringLiteral("Steady BPM"), steadyBPM);
    grid->addRow(QStringLiteral("Timing"), timing);
    grid->addRow(QStringLiteral("Quantize Strength"), strength);

    QLabel *note =
        secondaryLabel(QStringLiteral("Variable Tempo follows the edited beat map. Steady Tempo writes one constant BPM."), 10, false);
    note->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    stack->addWidget(secondaryLabel(QStringLiteral("MIDI EXPORT OPTIONS"), 11, true));
    stack->addLayout(grid);
    stack->addWidget(note);
    stack->addWidget(buttons);
    // The extra 20 is the left and right margin of 10 each, which leaves 390 for the contents.
    dialog.setFixedWidth(390 + 20);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return MIDIExportOptions{tempo->currentIndex() == 0, steadyBPM->text(), timing->currentData().toInt(),
                             strength->currentData().toInt()};
}
