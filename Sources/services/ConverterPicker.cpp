/*
 * Builds the sheet and keeps the current choice in selected_. A click on a tile goes to
 * chooseTile, which updates the marks; the buttons go through applySelection or cancelPicker to
 * done, and the finished handler turns the result code into a profile or nothing. The
 * constructor's order matters: makeGrid needs the fixed size, and makeButtonRow needs both buttons
 * to exist.
 */
#include "services/ConverterPicker.h"

#include "services/ConverterPickerGeometry.h"
#include "services/ConverterTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString title = QStringLiteral("Choose Converter Model");
const QString cloudNotice = QStringLiteral("Cloud converters upload the selected audio.");

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QPalette darkPalette()
{
    QPalette palette;
    const QColor background = QColor::fromRgbF(0.081f, 0.077f, 0.103f);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Button, QColor::fromRgbF(0.2f, 0.2f, 0.24f));
    // The subtitle takes this role as its text colour, which dims it against the white heading.
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgbF(1, 1, 1, 0.55f));
    return palette;
}

// Measures the top-level window, even if `parent` is a widget inside it. Without a parent the size
// is invalid, -1 by -1, and panelSize falls back to its minimums, 720 by 424 for up to six tiles.
QSizeF contentSize(const QWidget *parent)
{
    return parent ? QSizeF(parent->window()->size()) : QSizeF();
}

// Widgets sit on whole pixels while the tile frames have fractions: in a grid 656 wide the second
// tile has x 222.33 and width 211.33, which become 222 and 211.
QRect pixelFrame(const QRectF &frame)
{
    return {qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height())};
}

} // namespace

// With an empty list `selected` is kept as it is, because first() requires an element.
ConverterPicker::ConverterPicker(QWidget *parent, const QList<SourceProfile> &profiles,
                                 const QHash<QString, DesktopModel> &models, const SourceProfile &selected,
                                 const std::optional<QString> &sourceName, Completion completion)
    : QDialog(parent),
      selected_(profiles.contains(selected) || profiles.isEmpty() ? selected : profiles.first()),
      completion_(std::move(completion))
{
    const QSizeF panel = ConverterPickerGeometry::panelSize(contentSize(parent), int(profiles.size()));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    // The picker is deleted once the sheet ends, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Has to come before makeGrid, which derives the grid from the dialog's current size.
    setFixedSize(panel.toSize());
    setPalette(darkPalette());
    setAutoFillBackground(true);

    auto *heading = new QLabel(title, this);
    heading->setFont(systemFont(28, QFont::Bold));

    subtitle_ = sourceName ? *sourceName + QStringLiteral(" · ") + cloudNotice : cloudNotice;
    auto *subtitle = new QLabel(this);
    subtitle->setFont(systemFont(13, QFont::Medium));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    // 48 is the left and right margin of 24 each, so a panel 720 wide leaves 672 pixels; the
    // tooltip carries the uncut text.
    subtitle->setText(QFontMetrics(subtitle->font()).elidedText(subtitle_, Qt::ElideMiddle, qRound(panel.width() - 48)));
    subtitle->setToolTip(subtitle_);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the grid, which is why makeGrid creates it without a
    // parent.
    scrollArea_->setWidget(makeGrid(profiles, models));

    // A button title doubles "&", which would otherwise mark a mnemonic.
    confirm_ = new QPushButton(sourceName ? QStringLiteral("Analyze && Transcribe") : QStringLiteral("Use Model"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 18);
    column->setSpacing(0);
    column->addWidget(heading);
    column->addSpacing(5);
    column->addWidget(subtitle);
    column->addSpacing(16);
    column->addWidget(scrollArea_, 1);
    column->addSpacing(18);
    column->addWidget(makeButtonRow());

    for (ConverterTile *tile : tiles_)
        tile->setChosen(tile->profile() == selected_);
    // Escape ends the dialog with code 0, as "Cancel" does, so this one handler serves every way
    // of finishing. The completion is moved out and cleared before it runs, so a repeated signal
    // finds none to call.
    connect(this, &QDialog::finished, this, [this](int code) {
        const Completion completion = std::move(completion_);
        completion_ = nullptr;
        if (completion)
            completion(code == 1 ? std::optional<SourceProfile>(selected_) : std::nullopt);
    });
}

QWidget *ConverterPicker::makeGrid(const QList<SourceProfile> &profiles, const QHash<QString, DesktopModel> &models)
{
    const int count = int(profiles.size());
    const QSizeF size = ConverterPickerGeometry::gridSize(QSizeF(this->size()), count);
    grid_ = new QWidget;
    grid_->setFixedSize(size.toSize());
    for (int index = 0; index < count; ++index) {
        const SourceProfile &profile = profiles.at(index);
        // A missing record is normal: the built-in offer has none, and `piano` has none in a
        // catalog offer. Such a tile is built without catalog texts.
        const auto record = models.constFind(profile.rawValue());
        auto *tile = new ConverterTile(
            profile, record == models.constEnd() ? std::nullopt : std::optional<DesktopModel>(*record), grid_);
        tile->setGeometry(pixelFrame(ConverterPickerGeometry::tileFrame(index, count, size)));
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { chooseTile(tile); });
        tiles_.append(tile);
    }
    return grid_;
}

// Both buttons must already be created; adding them to the layout makes them children of the row.
QWidget *ConverterPicker::makeButtonRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(cancel_, 0, Qt::AlignVCenter);
    layout->addWidget(confirm_, 0, Qt::AlignVCenter);
    // Return always confirms and Escape always cancels, whichever control has
    // the keyboard focus.
    cancel_->setAutoDefault(false);
    confirm_->setAutoDefault(false);
    confirm_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, &ConverterPicker::applySelection);
    connect(cancel_, &QPushButton::clicked, this, &ConverterPicker::cancelPicker);
    return row;
}

// Focus is set after opening, on the tile of the current choice, so that keyboard use starts
// there.
void ConverterPicker::present()
{
    open();
    for (ConverterTile *tile : tiles_) {
        if (tile->profile().rawValue() == selected_.rawValue()) {
            tile->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

// Sets the mark on each tile anew, so the previous choice loses its own. The sheet stays open.
void ConverterPicker::chooseTile(ConverterTile *tile)
{
    selected_ = tile->profile();
    for (ConverterTile *each : tiles_)
        each->setChosen(each->profile() == selected_);
}

// done hides the sheet, but deletion comes later; without the test a second call in between would
// emit finished again.
void ConverterPicker::applySelection()
{
    if (isVisible())
        done(1);
}

void ConverterPicker::cancelPicker()
{
    if (isVisible())
        done(0);
}
