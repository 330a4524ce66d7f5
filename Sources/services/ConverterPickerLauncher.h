#pragma once

#include "services/ConverterChoice.h"
#include "services/ConverterPicker.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class DesktopSiteClient;

// Opens the converter picker over a window: fetches the catalog, builds the
// offer, preselects the current choice and begins the sheet. One request at a
// time: a request is refused, and its completion never runs, without a window,
// while the window has a sheet, or while another request waits for the
// catalog. A window that was closed or got a sheet during the fetch gets no
// picker, and the completion receives nothing.
class ConverterPickerLauncher : public QObject {
    Q_OBJECT

public:
    // Delivers the offer to show; never fails (the built-in list stands in).
    using OfferFetch = std::function<void(std::function<void(const ConverterOffer &)>)>;

    explicit ConverterPickerLauncher(OfferFetch fetchOffer, QObject *parent = nullptr);

    // `currentChoice` is read once the catalog has arrived. False when refused.
    bool show(QWidget *window, std::function<SourceProfile()> currentChoice, const std::optional<QString> &sourceName,
              ConverterPicker::Completion completion);

    // True from an accepted request until its sheet has begun or its
    // completion has received nothing.
    bool isOpening() const { return opening_; }

    // Called with each picker right after its sheet has begun.
    std::function<void(ConverterPicker *)> onPresented;

    // A window-modal dialog of the window is showing.
    static bool hasAttachedSheet(const QWidget *window);

private:
    OfferFetch fetchOffer_;
    bool opening_ = false;
};

// "model-catalog.json" from the site turned into the offer; any failure gives
// the built-in list.
ConverterPickerLauncher::OfferFetch catalogOfferFetch(DesktopSiteClient *client);
