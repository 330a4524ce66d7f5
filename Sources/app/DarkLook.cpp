/*
 * Gives the whole application its look through a proxy over the Fusion style and a palette built
 * from the DarkLook colours. The proxy answers a single style hint itself and passes the others
 * on. Both are installed on the application, not on single widgets.
 */
#include "app/DarkLook.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

class ScoreloomStyle : public QProxyStyle {
public:
    ScoreloomStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // This changes only the wait before a tool tip appears; how long it stays is still up to
        // Fusion.
        if (hint == SH_ToolTip_WakeUpDelay)
            return DarkLook::toolTipDelayMilliseconds;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QPalette darkPalette()
{
    using namespace DarkLook;
    QPalette palette;
    palette.setColor(QPalette::Window, windowBackground());
    palette.setColor(QPalette::WindowText, white(0.9));
    palette.setColor(QPalette::Base, panelBackground());
    palette.setColor(QPalette::AlternateBase, white(0.13));
    palette.setColor(QPalette::Text, white(0.9));
    palette.setColor(QPalette::PlaceholderText, white(0.5));
    palette.setColor(QPalette::Button, white(0.16));
    palette.setColor(QPalette::ButtonText, white(0.9));
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, white(0.16));
    palette.setColor(QPalette::ToolTipText, white(0.92));
    palette.setColor(QPalette::Light, white(0.3));
    palette.setColor(QPalette::Midlight, white(0.22));
    palette.setColor(QPalette::Mid, white(0.14));
    palette.setColor(QPalette::Dark, white(0.05));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Link, accent());
    // The disabled greys come last because setColor without a group writes every group. Set
    // earlier, their 0.45 would be overwritten by the 0.9 of the lines above.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, white(0.45));
    return palette;
}

} // namespace

void DarkLook::applyTo(QApplication &application)
{
    // The application takes ownership of the style, so nothing here deletes it.
    application.setStyle(new ScoreloomStyle);
    application.setPalette(darkPalette());
}
