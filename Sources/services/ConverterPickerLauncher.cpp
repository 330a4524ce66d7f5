/*
 * Guards the time between asking for the offer and showing the picker. show checks the window,
 * marks the request as opening and fetches; the callback checks the window again before it builds
 * the picker. catalogOfferFetch supplies a fetch backed by the site client.
 */
#include "services/ConverterPickerLauncher.h"

#include "services/DesktopSiteClient.h"

#include <QDialog>

ConverterPickerLauncher::ConverterPickerLauncher(OfferFetch fetchOffer, QObject *parent)
    : QObject(parent), fetchOffer_(std::move(fetchOffer))
{
}

bool ConverterPickerLauncher::hasAttachedSheet(const QWidget *window)
{
    // Direct children suffice for the launcher's own pickers, which are created with the window as
    // parent.
    for (const QDialog *dialog : window->findChildren<QDialog *>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}

bool ConverterPickerLauncher::show(QWidget *window, std::function<SourceProfile()> currentChoice,
                                   const std::optional<QString> &sourceName, ConverterPicker::Completion completion)
{
    if (!window || hasAttachedSheet(window) || opening_)
        return false;
    // Set before the fetch, which may deliver at once, as catalogOfferFetch does when its client
    // is gone.
    opening_ = true;
    const QPointer<ConverterPickerLauncher> launcher(this);
    // Window and launcher may both be destroyed during the fetch; the guarded pointers then read
    // as null.
    const QPointer<QWidget> heldWindow(window);
    fetchOffer_([launcher, heldWindow, currentChoice = std::move(currentChoice), sourceName,
                 completion = std::move(completion)](const ConverterOffer &offer) {
        if (!launcher)
            return;
        // Cleared before the completion or onPresented runs, so that either may make a new
        // request.
        launcher->opening_ = false;
        if (!heldWindow || !heldWindow->isVisible() || hasAttachedSheet(heldWindow)) {
            completion(std::nullopt);
            return;
        }
        auto *picker = new ConverterPicker(heldWindow, offer.profiles, offer.models,
                                           preselectedConverter(currentChoice()), sourceName, completion);
        // The picker belongs to the window and deletes itself at its end, so the launcher keeps no
        // pointer to it.
        picker->present();
        if (launcher->onPresented)
            launcher->onPresented(picker);
    });
    return true;
}

ConverterPickerLauncher::OfferFetch catalogOfferFetch(DesktopSiteClient *client)
{
    // The returned function may outlive the client, so it tests a guarded pointer on each call.
    const QPointer<DesktopSiteClient> site(client);
    return [site](std::function<void(const ConverterOffer &)> deliver) {
        if (!site) {
            deliver(builtInConverterOffer());
            return;
        }
        site->fetch<DesktopModelCatalog>(
            QStringLiteral("model-catalog.json"),
            [deliver](const std::variant<DesktopModelCatalog, ScoreloomError> &result) {
                const auto *catalog = std::get_if<DesktopModelCatalog>(&result);
                deliver(catalog ? converterOfferFromCatalog(*catalog) : builtInConverterOffer());
            });
    };
}
