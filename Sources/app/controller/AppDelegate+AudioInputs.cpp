// The audio inputs: the device list, the Audio Input submenu and the choice
// of device and channels with its settings.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "audio/AudioInputChoices.h"
#include "audio/AudioRecorder.h"
#include "platform/DeviceAudioInputBackend.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace {

const QString uidKey = QStringLiteral("audioInputDeviceUID");
// An empty list under this key means all channels, which is different from the key being absent.
const QString channelsKey = QStringLiteral("audioInputDeviceChannels");
const QString olderChannelKey = QStringLiteral("audioInputDeviceChannel");

// Empty for all channels.
QVariantList channelList(const std::optional<QList<int>> &channels)
{
    QVariantList list;
    if (channels) {
        for (int channel : *channels)
            list.append(channel);
    }
    return list;
}

// Packs one menu choice into the action's data. A missing device or channel choice is stored as an
// invalid QVariant, which selectAudioInput tells apart from a real value by its type.
QVariantMap choiceData(const std::optional<QString> &uid, const std::optional<QList<int>> &channels)
{
    return {{QStringLiteral("uid"), uid ? QVariant(*uid) : QVariant()},
            {QStringLiteral("channels"), channels ? QVariant(channelList(channels)) : QVariant()}};
}

// Reverses choiceData. Anything but a list gives no value, and a single entry that is not an int
// rejects the whole list: 0 and 1 come back as {0, 1}, but 0 and "1" as nothing. An empty list
// comes back as an empty list, not as nothing.
std::optional<QList<int>> channelsOfData(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<int> channels;
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() != QMetaType::Int)
            return std::nullopt;
        channels.append(entry.toInt());
    }
    return channels;
}

} // namespace

// Creates the recorder on first use and keeps it, so the device list and later callers share one.
// makeAudioInputBackend can supply another backend; if it is unset or returns null, the device
// backend is used.
AudioRecorder &SCORELOOMAppDelegate::audioRecorder()
{
    if (!recordingEngine) {
        std::unique_ptr<AudioInputBackend> backend = makeAudioInputBackend ? makeAudioInputBackend() : nullptr;
        if (!backend)
            backend = std::make_unique<DeviceAudioInputBackend>();
        recordingEngine = std::make_unique<AudioRecorder>(std::move(backend));
    }
    return *recordingEngine;
}

std::vector<AudioInputDevice> SCORELOOMAppDelegate::availableAudioInputs()
{
    return audioRecorder().availableInputs();
}

QString SCORELOOMAppDelegate::audioChannelDescription(const std::optional<QList<int>> &channels)
{
    return AudioInputChoices::channelDescription(channels);
}

void SCORELOOMAppDelegate::rebuildAudioInputMenu(QMenu *menu)
{
    if (!menu)
        return;
    // Kept as a member because selectAudioInput later looks up the device name in this same list.
    audioInputDevices = availableAudioInputs();
    // QMenu::clear removes the actions but does not delete submenus that are children of the menu,
    // so without this line they would pile up with each rebuild.
    qDeleteAll(menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly));
    menu->clear();
    audioInputMenuItems.clear();
    using Row = AudioInputChoices::MenuRow;
    // A std::function because the lambda calls itself for a device's submenu. It captures by
    // reference and is used only within this call, while the handlers connected inside it capture
    // by value since they run later.
    std::function<void(QMenu *, const QList<Row> &)> fill = [&](QMenu *into, const QList<Row> &rows) {
        for (const Row &row : rows) {
            switch (row.kind) {
            case Row::Kind::separator:
                into->addSeparator();
                break;
            case Row::Kind::device:
                fill(into->addMenu(row.title), row.rows);
                break;
            case Row::Kind::refresh: {
                QAction *refresh = into->addAction(row.title);
                refresh->setObjectName(QStringLiteral("refreshAudioInputs:"));
                connect(refresh, &QAction::triggered, this, [this, refresh] { refreshAudioInputs(refresh); });
                break;
            }
            case Row::Kind::choice: {
                QAction *item = into->addAction(row.title);
                item->setObjectName(QStringLiteral("selectAudioInput:"));
                item->setCheckable(true);
                item->setChecked(row.checked);
                // selectAudioInput works from this data alone, so the choice does not depend on
                // the row's title or position.
                item->setData(choiceData(row.uid, row.channels));
                connect(item, &QAction::triggered, this, [this, item] { selectAudioInput(item); });
                // Choices from all submenus go into one flat list, which lets selectAudioInput
                // move the check mark from one device's submenu to another's.
                audioInputMenuItems.append(item);
                break;
            }
            }
        }
    };
    fill(menu, AudioInputChoices::menuRows(audioInputDevices, selectedAudioInputUID, selectedAudioInputChannels));
}

void SCORELOOMAppDelegate::refreshAudioInputs(QAction *sender)
{
    // The menu to rebuild is found as the action's parent, which holds for actions made by
    // QMenu::addAction. Without a sender or a menu nothing happens.
    QMenu *menu = sender ? qobject_cast<QMenu *>(sender->parent()) : nullptr;
    if (!menu)
        return;
    // The sender is one of the items the rebuild deletes.
    QMetaObject::invokeMethod(this, [this, menu = QPointer<QMenu>(menu)] { rebuildAudioInputMenu(menu); },
                              Qt::QueuedConnection);
    status->setStringValue(QStringLiteral("Audio input list refreshed"));
}

// Takes the choice from the action's data, keeps it for this session, stores it in the settings
// and then moves the check mark.
void SCORELOOMAppDelegate::selectAudioInput(QAction *item)
{
    if (!item)
        return;
    const QVariantMap data = item->data().toMap();
    const QVariant uidValue = data.value(QStringLiteral("uid"));
    const std::optional<QString> uid
        = uidValue.typeId() == QMetaType::QString ? std::optional<QString>(uidValue.toString()) : std::nullopt;
    const std::optional<QList<int>> channels = channelsOfData(data.value(QStringLiteral("channels")));
    selectedAudioInputUID = uid;
    selectedAudioInputChannels = channels;

    QSettings settings;
    // No device is stored as a missing key, unlike the channels below, where the key is always
    // written.
    if (uid)
        settings.setValue(uidKey, *uid);
    else
        settings.remove(uidKey);
    // All channels is kept as an empty list, which the launch reads back as
    // all channels; a missing key would mean the first two.
    settings.setValue(channelsKey, channelList(channels));
    // Removed with every choice, so that no channel value under the older key remains beside the
    // new one.
    settings.remove(olderChannelKey);

    // Sets the mark on all choices, the chosen one included: clicking a checkable action that is
    // already checked unchecks it, and this puts the mark back. Entries whose action has been
    // deleted are null and are skipped.
    for (const QPointer<QAction> &choice : std::as_const(audioInputMenuItems)) {
        if (choice)
            choice->setChecked(choice == item);
    }
    status->setStringValue(QStringLiteral("Audio input: ") + AudioInputChoices::deviceName(audioInputDevices, uid)
                           + QStringLiteral(" · ") + audioChannelDescription(channels));
}
