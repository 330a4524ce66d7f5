// The transport counters of the window header: bar, beat, time, tempo and meter.
// They follow the edit cursor through the beat map, and a typed value moves the
// cursor, lays a constant tempo or changes the meter.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "model/NumericConversion.h"
#include "waveform/BeatMapArithmetic.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Hands Escape in a counter to the controller instead of the field.
class CounterEscapeFilter : public QObject {
public:
    CounterEscapeFilter(std::function<bool()> cancel, QObject *parent) : QObject(parent), cancel(std::move(cancel)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // The result of cancel is not looked at: Escape is swallowed even when no edit was
            // open, and the field never sees it.
            cancel();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> cancel;
};

// The note values a meter may name below the stroke: 6/8 passes, 4/3 does not.
constexpr std::array meterDenominators{1, 2, 4, 8, 16, 32};

// The pieces of `text` between `separator`s that parse; the others are skipped.
template <typename Parse>
auto parsedPieces(const QString &text, QChar separator, Parse parse)
{
    // The element type is taken from the optional that `parse` returns; the call inside decltype
    // is never run. Because pieces that fail are left out, callers check how many values came
    // back: "1:x:30" yields two, and commitTime refuses it.
    QList<typename decltype(parse(QString()))::value_type> values;
    for (const QString &piece : text.split(separator)) {
        if (const auto value = parse(piece))
            values.append(*value);
    }
    return values;
}

} // namespace

void SCORELOOMAppDelegate::wireTransportCounters()
{
    const std::array<std::pair<QLineEdit *, void (SCORELOOMAppDelegate::*)()>, 5> counters{{
        {barField, &SCORELOOMAppDelegate::commitBar},
        {beatField, &SCORELOOMAppDelegate::commitBeat},
        {clock, &SCORELOOMAppDelegate::commitTime},
        {tempo, &SCORELOOMAppDelegate::commitTempo},
        {meter, &SCORELOOMAppDelegate::commitMeter},
    }};
    // One filter serves all five fields. The controller is its parent and deletes it, so the
    // captured pointer stays valid as long as the filter lives.
    auto *escapeFilter = new CounterEscapeFilter([this] { return cancelCounterEditing(); }, this);
    for (const auto &[field, commit] : counters) {
        field->installEventFilter(escapeFilter);
        // Return ends the edit and commits; a field that keeps the keyboard
        // afterwards starts a new edit with the text it now shows.
        connect(field, &QLineEdit::returnPressed, this, [this, field = QPointer<QLineEdit>(field), commit] {
            // The edit has to end before the commit runs: updateCounters skips a field that is
            // being edited, so a refused value would otherwise stay in place instead of giving way
            // to the real one.
            controlTextDidEndEditing(field);
            (this->*commit)();
            if (field && field->hasFocus())
                controlTextDidBeginEditing(field);
        });
    }
    // Leaving a field ends its edit without committing; only Return commits. The old field is
    // closed before the new one opens, so a move from bar to beat leaves just the beat field
    // marked as edited.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto counter = [this](QWidget *widget) -> QLineEdit * {
            for (QLineEdit *field : {barField.data(), beatField.data(), clock.data(), tempo.data(), meter.data()}) {
                if (field && field == widget)
                    return field;
            }
            return nullptr;
        };
        if (QLineEdit *field = counter(old))
            controlTextDidEndEditing(field);
        if (QLineEdit *field = counter(now))
            controlTextDidBeginEditing(field);
    });
}

void SCORELOOMAppDelegate::controlTextDidBeginEditing(QLineEdit *field)
{
    if (!field)
        return;
    // The entry does two jobs: its text is what Escape restores, and its presence is what marks
    // the field as being edited.
    counterValueBeforeEditing.insert(field, field->text());
    field->selectAll();
}

void SCORELOOMAppDelegate::controlTextDidEndEditing(QLineEdit *field)
{
    // Removing a field that has no entry does nothing, so Return and the focus change that follows
    // it can both end the same edit.
    counterValueBeforeEditing.remove(field);
}

bool SCORELOOMAppDelegate::isCounterBeingEdited(const QLineEdit *field) const
{
    return field && counterValueBeforeEditing.contains(field);
}

bool SCORELOOMAppDelegate::cancelCounterEditing()
{
    for (QLineEdit *field : {barField.data(), beatField.data(), clock.data(), tempo.data(), meter.data()}) {
        if (!isCounterBeingEdited(field))
            continue;
        // The text is taken out before the focus moves, because losing the focus ends the edit and
        // would discard it. It is written back last, so it stands whatever the focus change did to
        // the field.
        const QString before = counterValueBeforeEditing.take(field);
        if (waveform)
            waveform->setFocus(Qt::OtherFocusReason);
        field->setText(before);
        return true;
    }
    return false;
}

void SCORELOOMAppDelegate::updateTimeDisplay(double seconds)
{
    if (!std::isfinite(seconds) || !clock || isCounterBeingEdited(clock))
        return;
    clock->setText(beatmap::clockText(seconds));
}

void SCORELOOMAppDelegate::updateCounters(double seconds)
{
    // While recording, the clock shows the elapsed time and the argument is ignored; bar, beat and
    // tempo keep their last values.
    if (recordingElapsedSeconds) {
        updateTimeDisplay(*recordingElapsedSeconds);
        return;
    }
    updateTimeDisplay(seconds);
    // The clock, already updated above, needs no beats. Everything from here on does.
    if (!waveform || !waveform->snapshot() || waveform->beats().isEmpty())
        return;
    const std::optional<beatmap::MusicalPosition> position = waveform->musicalPosition(seconds);
    if (!position)
        return;
    // The guard on each field keeps a moving cursor from overwriting what is being typed.
    if (barField && !isCounterBeingEdited(barField))
        barField->setText(QString::number(position->bar));
    if (beatField && !isCounterBeingEdited(beatField))
        beatField->setText(QString::number(position->beat));
    const std::optional<double> local = beatmap::localTempo(waveform->beats(), seconds, waveform->meterDenominator());
    // Where no local tempo can be worked out, the previous number stays.
    if (local && tempo && !isCounterBeingEdited(tempo))
        tempo->setText(QString::asprintf("%.1f", *local));
}

// Both fields are read whichever one was typed in, so changing only the bar keeps the beat that is
// shown.
void SCORELOOMAppDelegate::moveToCounterPosition()
{
    const std::optional<int> bar = beatmap::parseInteger(barField->text());
    const std::optional<int> beat = beatmap::parseInteger(beatField->text());
    // Text that does not parse, an absent waveform and a bar or beat that does not exist all end
    // in the same refusal, which puts the cursor's real position back into the fields.
    const std::optional<double> time = bar && beat && waveform ? waveform->timeFor(*bar, *beat) : std::nullopt;
    if (!time) {
        status->setStringValue(QStringLiteral("Enter an available bar and beat"));
        if (waveform)
            updateCounters(waveform->playhead());
        return;
    }
    waveform->setPlayhead(*time);
    status->setStringValue(QStringLiteral("Moved to bar %1, beat %2").arg(*bar).arg(*beat));
    waveform->setFocus(Qt::OtherFocusReason);
}

void SCORELOOMAppDelegate::commitTime()
{
    const QList<double> numbers = parsedPieces(clock->text(), u':', beatmap::parseDecimal);
    if (numbers.size() != 3 || !waveform || !waveform->snapshot()) {
        status->setStringValue(QStringLiteral("Enter time as minutes:seconds:hundredths"));
        if (waveform)
            updateCounters(waveform->playhead());
        return;
    }
    // "1:23:45" gives 60 + 23 + 0.45 = 83.45 seconds. The parts are not limited one by one, so
    // 0:90:0 means 90 seconds; only the sum is held between zero and the recording's length.
    const double entered = numbers[0] * 60 + numbers[1] + numbers[2] / 100;
    waveform->setPlayhead(numeric::limitBetween(entered, 0, waveform->snapshot()->duration));
    status->setStringValue(QStringLiteral("Moved to entered time"));
    waveform->setFocus(Qt::OtherFocusReason);
}

void SCORELOOMAppDelegate::commitTempo()
{
    // Upper-casing first lets the unit be typed in either case: "120bpm" is parsed as "120".
    const std::optional<double> bpm =
        beatmap::parseDecimal(tempo->text().toUpper().remove(QStringLiteral("BPM")));
    if (!bpm || *bpm < 20 || *bpm > 400 || !waveform) {
        status->setStringValue(QStringLiteral("Tempo must be between 20 and 400 BPM"));
        if (waveform)
            updateCounters(waveform->playhead());
        return;
    }
    if (!waveform->applyManualTempo(*bpm, waveform->meterDenominator())) {
        // Only an empty trim range refuses a tempo in range.
        status->setStringValue(QStringLiteral("Tempo not applied · the trim range is empty"));
        updateCounters(waveform->playhead());
        return;
    }
    // The waveform has received the exact number; only the display is rounded, so 120.04 is
    // applied but shown, here and in the status, as 120.0.
    tempo->setText(QString::asprintf("%.1f", *bpm));
    status->setStringValue(QStringLiteral("Applied ") + tempo->text() + QStringLiteral(" BPM from the edit cursor"));
    waveform->setFocus(Qt::OtherFocusReason);
}

void SCORELOOMAppDelegate::commitMeter()
{
    const QList<int> numbers = parsedPieces(meter->text(), u'/', beatmap::parseInteger);
    // The count is tested first, since the pieces may be fewer than two and the later tests read
    // both.
    const bool valid = numbers.size() == 2 && numbers[0] > 0 &&
                       std::find(meterDenominators.begin(), meterDenominators.end(), numbers[1]) !=
                           meterDenominators.end();
    if (!valid || !waveform) {
        status->setStringValue(QStringLiteral("Enter a meter such as 4/4, 3/4, or 6/8"));
        meter->setText(meterText());
        return;
    }
    waveform->changeMeter(numbers[0], numbers[1]);
    // updateCounters does not write the meter field, so it is set here from the waveform's own
    // values. The counters follow after the change because the beat position and the tempo depend
    // on the meter.
    meter->setText(meterText());
    updateCounters(waveform->playhead());
    status->setStringValue(QStringLiteral("Meter changed to ") + meter->text());
    waveform->setFocus(Qt::OtherFocusReason);
}

QString SCORELOOMAppDelegate::meterText() const
{
    return QStringLiteral("%1/%2").arg(waveform->meterNumerator()).arg(waveform->meterDenominator());
}
