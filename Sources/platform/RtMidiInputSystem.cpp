/*
 * Picks a MIDI backend once, at construction, and serves later calls through it. One long-lived
 * client reads port names, while a successful connect keeps a second client whose callback passes
 * packets to the caller's handler. A thrown RtMidiError ends here as a null client, an empty list,
 * a false or a skipped step. Connections last until disconnectAll, which the destructor also runs.
 */
#include "platform/RtMidiInputSystem.h"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

namespace {

const char *const clientName = "Scoreloom MIDI Input";
const char *const portName = "Scoreloom MIDI Input Port";

// RtMidi's JACK backend crashes without a server, and its ALSA backend
// throws without a sequencer device, so both are looked for first.
void ignoreJackMessage(const char *) {}

bool jackServerRuns()
{
    // These handlers are process-wide and stay installed after the probe; without them libjack
    // prints its complaints when no server answers.
    jack_set_error_function(&ignoreJackMessage);
    jack_set_info_function(&ignoreJackMessage);
    jack_status_t status{};
    // JackNoStartServer makes the open fail instead of launching a server, so probing does not
    // change which backend is present.
    jack_client_t *client = jack_client_open("Scoreloom MIDI probe", JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

RtMidi::Api availableAPI()
{
    if (jackServerRuns())
        return RtMidi::UNIX_JACK;
    // Both read and write access are needed, so a sequencer device the user may not open counts
    // the same as none.
    if (access("/dev/snd/seq", R_OK | W_OK) == 0)
        return RtMidi::LINUX_ALSA;
    return RtMidi::UNSPECIFIED;
}

void silence(RtMidiError::Type, const std::string &, void *) {}

std::unique_ptr<RtMidiIn> openClient(RtMidi::Api api)
{
    if (api == RtMidi::UNSPECIFIED)
        return nullptr;
    try {
        auto client = std::make_unique<RtMidiIn>(api, clientName);
        // Set after construction, so a failing constructor still throws into the catch below,
        // while later errors go to the silent callback.
        client->setErrorCallback(&silence, nullptr);
        return client;
    } catch (const RtMidiError &) {
        return nullptr;
    }
}

} // namespace

// Held by unique_ptr because RtMidi keeps its raw address as callback data, and that address must
// not move when connections_ grows.
struct RtMidiInputSystem::Connection {
    std::unique_ptr<RtMidiIn> input;
    PacketHandler handler;

    // RtMidi calls this on its own input thread, so the handler must cope with that. The bytes
    // belong to RtMidi's vector and must be copied if kept.
    static void receive(double, std::vector<unsigned char> *message, void *connection)
    {
        if (message && !message->empty())
            static_cast<Connection *>(connection)->handler(message->data(), message->size());
    }
};

RtMidiInputSystem::RtMidiInputSystem()
    : api_(availableAPI())
{
    lister_ = openClient(RtMidi::Api(api_));
}

RtMidiInputSystem::~RtMidiInputSystem()
{
    disconnectAll();
}

QStringList RtMidiInputSystem::sourceNames()
{
    QStringList names;
    if (!lister_)
        return names;
    try {
        const unsigned count = lister_->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            const std::string name = lister_->getPortName(i);
            // A port that vanishes after the count was read can come back with an empty name.
            if (!name.empty())
                names.append(QString::fromStdString(name));
        }
    } catch (const RtMidiError &) {
        names.clear();
    }
    return names;
}

bool RtMidiInputSystem::connect(const QString &sourceName, PacketHandler handler)
{
    std::unique_ptr<RtMidiIn> input = openClient(RtMidi::Api(api_));
    if (!input)
        return false;
    auto connection = std::make_unique<Connection>(Connection{nullptr, std::move(handler)});
    try {
        const std::string wanted = sourceName.toStdString();
        const unsigned count = input->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            // Names are compared whole, and if two ports share one, the lower index wins.
            if (input->getPortName(i) != wanted)
                continue;
            // System-exclusive, clock and active sensing all come through;
            // the packet parser decides what reaches the instrument.
            input->ignoreTypes(false, false, false);
            // The callback goes in before the port opens, so no early message lands in RtMidi's
            // polling queue instead.
            input->setCallback(&Connection::receive, connection.get());
            input->openPort(i, portName);
            connection->input = std::move(input);
            connections_.push_back(std::move(connection));
            return true;
        }
    } catch (const RtMidiError &) {
    }
    return false;
}

void RtMidiInputSystem::disconnectAll()
{
    for (const std::unique_ptr<Connection> &connection : connections_) {
        try {
            // Delivery is cancelled before the port closes, and both happen before clear() frees
            // the handlers.
            connection->input->cancelCallback();
            connection->input->closePort();
        } catch (const RtMidiError &) {
        }
    }
    connections_.clear();
}
