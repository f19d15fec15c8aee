/*
 * Shows a drawn balloon under a knob when the pointer enters it. It hides again when the pointer
 * leaves, the knob is clicked, wheeled, typed at or hidden, or the single-shot timer runs out.
 * CKnobTip watches its knobs through an event filter and owns one CKnobTipBalloon while attached.
 * Every close adds to a counter shared by all tips, and the close that brings it to kClosesToLearn
 * stores the key as 1 and detaches that tip. Relearn resets the key and the counter and reattaches
 * every live tip through the registry that the constructor and destructor keep.
 */
#include "knobtip.h"

#include "platform/settingsstore.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kKey = QStringLiteral("KnobMultiTurnTipShown");

// Process-wide: each panel's tip adds to it, as the key is one for all panels.
int g_closes = 0;

// Every tip alive, for Relearn (GUI thread only).
std::vector<CKnobTip*>& liveTips()
{
    static std::vector<CKnobTip*> tips;
    return tips;
}

constexpr int kArrow = 9;    // height of the pointer at the top
constexpr int kRadius = 7;   // of the balloon's corners
constexpr int kArrowAt = 26; // the pointer's distance from the balloon's left edge

// The information sign, drawn here: the style's own would go through the icon theme, whose
// image plugins the program does not load at start.
QPixmap InformationIcon(int size)
{
    // Draws a blue circle with a bold white "i" whose font pixel size is two thirds of the sign's
    // size: a 32-pixel sign gets 32 * 2 / 3 = 21 in integer arithmetic.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x6F, 0xD0));
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size * 2 / 3);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("i"));
    return pixmap;
}

} // namespace

const char* const CKnobTip::kTitle = "This is a multi-turn knob";
const char* const CKnobTip::kText = "You may also alter the value by using the up/down keys or\r\nby "
                                    "directly typing a value into the box below.";

// A pale balloon with a pointer at its top left: an information icon beside a bold title
// and the text.
class CKnobTipBalloon : public QWidget
{
public:
    explicit CKnobTipBalloon(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("knobTip"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
        setPalette(p);

        auto* icon = new QLabel(this);
        // Twice the style's small icon size, so a metric of 16 gives a 32-pixel sign.
        const int size = style()->pixelMetric(QStyle::PM_SmallIconSize) * 2;
        icon->setPixmap(InformationIcon(size));
        icon->setAlignment(Qt::AlignTop);
        auto* title = new QLabel(QString::fromLatin1(CKnobTip::kTitle), this);
        title->setObjectName(QStringLiteral("knobTipTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        // The stored text breaks its line the Windows way; one break shows.
        auto* text = new QLabel(
            QString::fromLatin1(CKnobTip::kText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
        text->setObjectName(QStringLiteral("knobTipText"));

        auto* words = new QVBoxLayout;
        words->setSpacing(4);
        words->addWidget(title);
        words->addWidget(text);
        auto* row = new QHBoxLayout(this);
        // The top margin adds kArrow so the words start below the pointer strip that paintEvent
        // leaves above the body.
        row->setContentsMargins(10, 8 + kArrow, 12, 9);
        row->setSpacing(10);
        row->addWidget(icon);
        row->addLayout(words);
    }

    // Puts the pointer's tip at `point` (global), keeping the balloon on the screen.
    void pointAt(const QPoint& point)
    {
        // Sizes the balloon to its layout first, because the clamp below needs the final width.
        adjustSize();
        QPoint topLeft(point.x() - kArrowAt, point.y());
        if (const QScreen* screen = QGuiApplication::screenAt(point)) {
            const QRect area = screen->availableGeometry();
            // Pointer at x 10 on a screen starting at 0 gives a left edge of -16, which is clamped
            // to 0, so m_arrowX becomes 10; at x 500 with room the edge is 474 and m_arrowX stays
            // 26. The max() keeps the upper bound from falling below the lower one when the
            // balloon is wider than the screen.
            topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
        }
        m_arrowX = point.x() - topLeft.x();
        move(topLeft);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF body = QRectF(rect()).adjusted(0.5, kArrow + 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(body, kRadius, kRadius);
        // Keeps the pointer's base clear of the rounded corners: its tip stays at least kRadius +
        // kArrow = 16 pixels from either side, so an m_arrowX of 10 is drawn at 16.
        const double x = std::clamp<double>(m_arrowX, kRadius + kArrow, body.right() - kRadius - kArrow);
        QPainterPath arrow;
        arrow.moveTo(x - kArrow * 0.8, body.top() + 1);
        arrow.lineTo(x, 0.5);
        arrow.lineTo(x + kArrow * 0.8, body.top() + 1);
        arrow.closeSubpath();
        // One united path lets a single drawPath outline balloon and pointer together, with no
        // line across the pointer's base.
        path = path.united(arrow);
        p.setPen(QPen(QColor(0x76, 0x76, 0x76), 1.0));
        p.setBrush(QColor(0xFF, 0xFF, 0xE6));
        p.drawPath(path);
    }

private:
    int m_arrowX = kArrowAt;
};

// m_attached starts false so reattach, which returns at once when attached, can create the
// balloon; a tip already learnt stays detached with no balloon.
CKnobTip::CKnobTip(QWidget* owner) : QObject(owner), m_attached(false)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kShowMs);
    // A balloon left showing closes itself after kShowMs, and that close counts like any other.
    connect(&m_timer, &QTimer::timeout, this, &CKnobTip::close);
    liveTips().push_back(this);
    if (Wanted())
        reattach();
}

CKnobTip::~CKnobTip()
{
    // close hides a showing balloon, counting it, before detach unhooks the knobs still alive;
    // leaving the registry keeps Relearn from reaching a destroyed tip.
    close();
    detach();
    std::erase(liveTips(), this);
}

void CKnobTip::Relearn()
{
    SettingsStore::instance().writeInt(kSection, kKey, 0);
    g_closes = 0;
    // reattach returns early for tips still attached, so only those that left their knobs come
    // back, each with a new balloon.
    for (CKnobTip* tip : liveTips())
        tip->reattach();
}

bool CKnobTip::Wanted()
{
    return SettingsStore::instance().readInt(kSection, kKey, 0) == 0;
}

int CKnobTip::closeCount()
{
    return g_closes;
}

void CKnobTip::attach(QWidget* knob)
{
    if (!knob)
        return;
    // A knob added while detached is only remembered; reattach installs the filter on it later.
    m_knobs.emplace_back(knob);
    if (m_attached)
        knob->installEventFilter(this);
}

bool CKnobTip::isShowing() const
{
    return m_balloon && m_balloon->isVisible();
}

QWidget* CKnobTip::balloon() const
{
    return m_balloon;
}

void CKnobTip::showAt(QWidget* knob)
{
    if (!m_attached || !m_balloon || !knob || !knob->isVisible())
        return;
    // The pointer aims at the knob's horizontal middle, 4 pixels above its bottom edge.
    m_balloon->pointAt(knob->mapToGlobal(QPoint(knob->width() / 2, knob->height() - 4)));
    m_balloon->show();
    m_balloon->raise();
    m_timer.start();
}

void CKnobTip::close()
{
    // Only a visible balloon counts a close, so Leave and Hide events on a hidden balloon add
    // nothing.
    if (!isShowing())
        return;
    m_timer.stop();
    m_balloon->hide();
    // Only this tip detaches now; any other live tip detaches on its own next close, since the
    // counter already stands at or past kClosesToLearn.
    if (++g_closes >= kClosesToLearn) {
        SettingsStore::instance().writeInt(kSection, kKey, 1);
        detach();
    }
}

void CKnobTip::detach()
{
    m_attached = false;
    m_timer.stop();
    for (const QPointer<QWidget>& knob : m_knobs)
        if (knob)
            knob->removeEventFilter(this);
    if (m_balloon)
        m_balloon->deleteLater();
    m_balloon = nullptr;
}

void CKnobTip::reattach()
{
    auto* owner = qobject_cast<QWidget*>(parent());
    if (m_attached || !owner)
        return;
    m_attached = true;
    m_balloon = new CKnobTipBalloon(owner);
    // Knobs destroyed meanwhile hold null QPointers and are dropped before the filters go on.
    std::erase_if(m_knobs, [](const QPointer<QWidget>& knob) { return !knob; });
    for (const QPointer<QWidget>& knob : m_knobs)
        knob->installEventFilter(this);
}

bool CKnobTip::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        if (auto* knob = qobject_cast<QWidget*>(watched))
            showAt(knob);
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::Hide:
        close();
        break;
    default:
        break;
    }
    // The base call lets every event through: the tip only watches its knobs.
    return QObject::eventFilter(watched, event);
}
