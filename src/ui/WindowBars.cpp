/*
 * Builds the contents of the tool bar and the status bar for a window that keeps the pointers. The
 * images are drawn from SVG resources, which have to be registered before the first is read. The
 * status panels follow one table, where even rows are captions and odd rows are values.
 * AddStatusPanels puts the captions up in their source language, and RetranslateStatusPanels, run
 * on the same array afterwards, sets them in the spoken one.
 */
#include "ui/WindowBars.h"

#include "ui/PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>

// The icons live in a static library: their resource is registered by hand.
static void InitIconResource() {
    Q_INIT_RESOURCE(icons);
}

namespace growsim {

namespace {

QPixmap Icon(const QString& resource) {
    QPixmap pixmap(16, 16);
    // A new QPixmap holds undefined pixels: cleared first, so that whatever the SVG leaves
    // unpainted stays see-through.
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(resource);
    QPainter painter(&pixmap);
    svg.render(&painter);
    return pixmap;
}

// The position here is the image number in the window's command table: 4 there picks "4-reload",
// so a change of order changes the pictures of the buttons.
const char* const kIcons[9] = {"0-open",    "1-settings", "2-run",  "3-pause", "4-reload",
                               "5-zoom-in", "6-zoom-out", "7-help", "8-page"};

// The tool bar's separators are 8 pixels wide, whatever the style.
class TToolBarStyle : public QProxyStyle {
public:
    // Made from the style's name, the proxy gets a base style of its own; handed the application's
    // style object, it would take ownership of it. QWidget::setStyle takes no ownership, hence the
    // parent, which deletes this style with the separator.
    explicit TToolBarStyle(QObject* owner) : QProxyStyle(QApplication::style()->name()) {
        setParent(owner);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ToolBarSeparatorExtent) return 8;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QVector<QPixmap> ToolBarImages() {
    InitIconResource();
    QVector<QPixmap> images;
    for (const char* name : kIcons)
        images.push_back(Icon(QString(":/icons/%1.svg").arg(name)));
    return images;
}

QToolButton* AddToolButton(QToolBar* bar, const char* name, QAction* action) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFixedSize(23, 22);
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

QAction* AddToolSeparator(QToolBar* bar, const char* name) {
    QAction* separator = bar->addSeparator();
    separator->setObjectName(name);
    // A widget's style reaches none of its children: the separator gets its own.
    if (QWidget* widget = bar->widgetForAction(separator))
        widget->setStyle(new TToolBarStyle(widget));
    return separator;
}

namespace {

struct TPanelSpec {
    const char* Text; // a label's text is translated; a value's is not
    int Width;
    Qt::Alignment Align;
    bool Lowered;
};

const TPanelSpec kPanelSpecs[kStatusPanels] = {
    {QT_TRANSLATE_NOOP("TStatusBar", "Шаг"), 50, Qt::AlignRight, false},
    {"0", 60, Qt::AlignHCenter, true},
    {QT_TRANSLATE_NOOP("TStatusBar", "Частей"), 60, Qt::AlignRight, false},
    {"0", 50, Qt::AlignHCenter, true},
    {QT_TRANSLATE_NOOP("TStatusBar", "Масштаб"), 60, Qt::AlignRight, false},
    {"100%", 60, Qt::AlignHCenter, true},
    {QT_TRANSLATE_NOOP("TStatusBar", "Файл"), 50, Qt::AlignRight, false},
    {"", 0, Qt::AlignLeft, true},
};

} // namespace

void RetranslateStatusPanels(QLabel* (&panels)[kStatusPanels]) {
    // Steps by two over the captions (0, 2, 4, 6); the odd panels hold live values, which a change
    // of language must not overwrite.
    for (int i = 0; i < kStatusPanels; i += 2)
        panels[i]->setText(QCoreApplication::translate("TStatusBar", kPanelSpecs[i].Text));
}

void AddStatusPanels(QStatusBar* bar, QLabel* (&panels)[kStatusPanels]) {
    const auto& specs = kPanelSpecs;
    for (int i = 0; i < kStatusPanels; ++i) {
        const bool widest = i + 1 == kStatusPanels;
        // Plain text everywhere: a file's name is shown as it is, never as markup.
        QLabel* label = widest ? new TElidedLabel(bar) : new QLabel(bar);
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromUtf8(specs[i].Text));
        label->setObjectName(QString("StatusPanel%1").arg(i));
        label->setAlignment(specs[i].Align | Qt::AlignVCenter);
        label->setFrameStyle(specs[i].Lowered ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
        // Width 0 stands for no fixed width: the file's panel has it and is stretched instead.
        if (specs[i].Width > 0) label->setFixedWidth(specs[i].Width);
        bar->addWidget(label, widest ? 1 : 0); // the last takes the rest
        panels[i] = label;
    }
}

} // namespace growsim
