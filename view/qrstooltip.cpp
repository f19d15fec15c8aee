/*
 * A pop-up tip window that opens after the pointer rests in a rectangle of its owner widget and
 * closes when the pointer leaves it or any key or mouse button is pressed anywhere in the
 * application. activate stores the rectangle and texts and starts the single-shot hover timer,
 * whose timeout calls showNow. showNow sizes and places the window and starts the repeating leave
 * timer, whose checkLeft dismisses the tip once the pointer is outside the rectangle. An
 * application-wide event filter also dismisses it, and paintEvent draws with the same margins that
 * sizeForTexts measures.
 */
#include "qrstooltip.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

namespace {

QFont titleFont()
{
    QFont f = QApplication::font();
    f.setBold(true);
    return f;
}

QRect wrappedBody(const QString& body)
{
    // The 10000-pixel height only bounds the measuring rectangle, so the word-wrapped height of
    // any realistic body fits inside it.
    return QFontMetrics(QApplication::font())
        .boundingRect(QRect(0, 0, CQRSToolTip::kWrapWidth, 10000), Qt::TextWordWrap, body);
}

} // namespace

CQRSToolTip::CQRSToolTip(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(owner),
      m_hoverTimer(new QTimer(this)), m_leaveTimer(new QTimer(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_hoverTimer->setSingleShot(true);
    m_hoverTimer->setInterval(kHoverDelayMs);
    m_leaveTimer->setInterval(kLeaveCheckMs);
    connect(m_hoverTimer, &QTimer::timeout, this, &CQRSToolTip::showNow);
    connect(m_leaveTimer, &QTimer::timeout, this, &CQRSToolTip::checkLeft);
    m_filtered = QCoreApplication::instance();
    m_filtered->installEventFilter(this);
}

CQRSToolTip::~CQRSToolTip()
{
    if (m_filtered)
        m_filtered->removeEventFilter(this);
}

QString CQRSToolTip::expandBody(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only "~m" and "~~" are rewritten. A tilde before any other character, or at the very
        // end, is copied as is, so "a~mb~~c~" becomes "a", a line break, then "b~c~".
        if (text[i] == QLatin1Char('~') && i + 1 < text.size()) {
            if (text[i + 1] == QLatin1Char('m')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (text[i + 1] == QLatin1Char('~')) {
                out += QLatin1Char('~');
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QSize CQRSToolTip::sizeForTexts() const
{
    const QFontMetrics title(titleFont());
    const int titleWidth = title.horizontalAdvance(m_title);
    const int bodyWidth = m_body.isEmpty() ? 10 : kWrapWidth;
    const int bodyHeight = m_body.isEmpty() ? 0 : wrappedBody(m_body).height();
    // Five pixels of margin on each side horizontally, and two above the title plus three between
    // title and body vertically, matching paintEvent. A 16-pixel title and a 48-pixel body give a
    // height of 48 + 16 + 7 = 71.
    return {std::max(bodyWidth, titleWidth) + 10, bodyHeight + title.height() + 5 + 2};
}

void CQRSToolTip::activate(const QRect& hotRect, const QString& title, const QString& body)
{
    // Re-arming the rectangle that is already showing only repaints the new text. Anything else
    // hides the tip and restarts the single-shot timer, which also resets a delay already in
    // progress.
    const bool same = hotRect == m_hot && isVisible();
    m_hot = hotRect;
    m_title = title;
    m_body = expandBody(body);
    if (same) {
        update();
        return;
    }
    hide();
    m_hoverTimer->start();
}

void CQRSToolTip::dismiss()
{
    m_hoverTimer->stop();
    m_leaveTimer->stop();
    m_hot = QRect();
    hide();
}

bool CQRSToolTip::pointerInHotRect() const
{
    return m_hot.contains(m_owner->mapFromGlobal(QCursor::pos()));
}

void CQRSToolTip::showNow()
{
    // A dismiss between arming and the timeout clears the rectangle, so a late timeout shows
    // nothing.
    if (m_hot.isNull())
        return;
    const QSize size = sizeForTexts();
    QPoint at = QCursor::pos() + QPoint(kOffset, kOffset);
    if (const QScreen* screen = m_owner->screen()) {
        const QRect area = screen->availableGeometry();
        // On the other side of the pointer when it would leave the screen.
        if (at.x() + size.width() > area.right())
            at.setX(QCursor::pos().x() - kOffset - size.width());
        if (at.y() + size.height() > area.bottom())
            at.setY(QCursor::pos().y() - kOffset - size.height());
    }
    setGeometry(QRect(at, size));
    setPalette(QToolTip::palette());
    show();
    raise();
    // The leave timer repeats every second until dismiss stops it, so leaving the rectangle is
    // noticed within about a second.
    m_leaveTimer->start();
    emit shown();
}

void CQRSToolTip::checkLeft()
{
    if (!pointerInHotRect())
        dismiss();
}

bool CQRSToolTip::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (isVisible() || m_hoverTimer->isActive())
            dismiss();
        break;
    default:
        break;
    }
    // Returning false lets the press still reach its target; the tip only closes itself.
    return false;
}

void CQRSToolTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = QToolTip::palette();
    p.fillRect(rect(), pal.toolTipBase());
    p.setPen(pal.color(QPalette::ToolTipText));
    // The rectangle is shrunk by one pixel so the right and bottom edges of the outline fall
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics title(titleFont());
    p.setFont(titleFont());
    p.drawText(QRect(5, 2, width() - 10, title.height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    p.setFont(QApplication::font());
    p.drawText(QRect(5, 2 + title.height() + 3, kWrapWidth, height()), Qt::TextWordWrap, m_body);
}
