#include "dlgsaving.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

CDlgSaving::CDlgSaving(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_label(new QLabel(this))
{
    setModal(false);
    // It only informs: showing it must not take the focus from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Without a caption the box needs an edge of its own to stand out.
    m_label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_label->setLineWidth(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    const QFontMetrics metrics = fontMetrics();
    setFixedSize(metrics.averageCharWidth() * 60, metrics.lineSpacing() * 5);
}

void CDlgSaving::ShowText(const QString& text)
{
    m_text = text;
    // The texts use Windows line ends; a lone CR would show as a glyph.
    m_label->setText(
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).remove(QLatin1Char('\r')));

    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();

    // The window system shows a new window only once events are let through; user input
    // stays queued so that nothing can act on the scope in the middle of the work. The
    // wait is bounded: a window system that never exposes the box must not stall a load.
    QPointer<CDlgSaving> self(this);
    m_painting = true;
    QDeadlineTimer deadline(500);
    do {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } while (self && !(windowHandle() && windowHandle()->isExposed()) && !deadline.hasExpired());
    if (!self)
        return;
    m_painting = false;
    repaint();
}
