/*
 * Builds the program's look. ApplyTheme picks one of four colour sets by number, installs one
 * ThemeStyle proxy over the platform style on first use, and sets the application palette from the
 * set. ThemeStyle paints dock titles in the theme's colour, keeps "&" visible in the tabs of panes
 * that share a place, draws group box frames itself, and caches standard icons. Later calls to
 * ApplyTheme reuse the installed style and change only its dock colour and the palette.
 * ToolbarIcon draws each toolbar glyph by hand on a small transparent pixmap.
 */
#include "themes.h"

#include "appids.h"
#include "pictures.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

#include <map>
#include <tuple>

namespace {

// One colour for each palette role that ApplyTheme sets, plus the dock title fill, which only
// ThemeStyle uses.
struct ThemeColours
{
    QColor window;
    QColor base;
    QColor text;
    QColor button;
    QColor highlight;
    QColor dockTitle;
};

// `number` arrives already clamped. Any value other than 1, 2 or 3, zero included, gets Cobalt.
ThemeColours coloursOf(int number)
{
    switch (number) {
    case 1: // Titanium
        return {QColor(0xE4, 0xE4, 0xE4),
                Qt::white,
                Qt::black,
                QColor(0xD8, 0xD8, 0xD8),
                QColor(0x6D, 0x7A, 0x86),
                QColor(0xC4, 0xC8, 0xCC)};
    case 2: // Tungsten
        // The only dark set: light text on dark window and base. Example: the disabled text that
        // ApplyTheme mixes from text 0xE8 and window 0x3A comes to about 0x91 per channel.
        return {QColor(0x3A, 0x3D, 0x41), QColor(0x2B, 0x2D, 0x30), QColor(0xE8, 0xE8, 0xE8),
                QColor(0x46, 0x4A, 0x4F), QColor(0xD0, 0x8A, 0x2C), QColor(0x55, 0x5A, 0x60)};
    case 3: // Zinc
        return {QColor(0xF4, 0xF5, 0xF6),
                Qt::white,
                Qt::black,
                QColor(0xEC, 0xEE, 0xF0),
                QColor(0x4A, 0x8F, 0x6B),
                QColor(0xDD, 0xE6, 0xE0)};
    default: // Cobalt
        return {QColor(0xDD, 0xE6, 0xF3),
                Qt::white,
                Qt::black,
                QColor(0xD2, 0xDE, 0xEF),
                QColor(0x2F, 0x5F, 0xA7),
                QColor(0xB9, 0xCC, 0xE8)};
    }
}

// The program's style: the platform's own, with dock titles in the theme's colour and
// the standard pictures made once. A style sheet would do the titles too, but it puts
// every widget of the frame through the style sheet machinery on each polish.
class ThemeStyle final : public QProxyStyle
{
public:
    // Wraps a fresh instance of the current style, created by name before setStyle replaces the
    // current one; QProxyStyle takes ownership of this base style.
    ThemeStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    // Invalid until ApplyTheme sets it; while it is invalid, dock titles get only the base style's
    // own painting.
    QColor dockTitle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The fill goes down first, and the base style then draws the title over it at the end of
        // this method.
        if (element == CE_DockWidgetTitle && dockTitle.isValid())
            painter->fillRect(option->rect, dockTitle);
        // A pane's tab shows its title as it stands: "Timebase & Scaling" has no shortcut.
        if (element == CE_TabBarTabLabel && isPaneTabBar(widget))
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                // Each "&" is doubled, so the label shows a literal "&" and no letter is
                // underlined. Example: "Timebase & Scaling" is drawn from "Timebase && Scaling".
                QStyleOptionTab literal(*tab);
                literal.text.replace(QLatin1Char('&'), QLatin1String("&&"));
                QProxyStyle::drawControl(element, &literal, painter, widget);
                return;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize grown = QProxyStyle::sizeFromContents(type, option, size, widget);
        // The tab was measured without its "&"s, which it shows.
        if (type == CT_TabBarTab && isPaneTabBar(widget))
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                // Example: a title with one "&" grows by the advance of one "&" in the tab's font.
                // The growth goes along the side where the text runs, which is the height for east
                // and west tabs.
                const int extra = int(tab->text.count(QLatin1Char('&'))) *
                                  tab->fontMetrics.horizontalAdvance(QLatin1Char('&'));
                const bool vertical =
                    tab->shape == QTabBar::RoundedEast || tab->shape == QTabBar::RoundedWest ||
                    tab->shape == QTabBar::TriangularEast || tab->shape == QTabBar::TriangularWest;
                (vertical ? grown.rheight() : grown.rwidth()) += extra;
            }
        return grown;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // The platform style reads a picture file for a group box frame, and Qt loads every
        // image format plugin to guess its format; a drawn line serves as well.
        if (element == PE_FrameGroupBox) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // darker(135) divides the window colour's brightness by 1.35, so the frame follows
            // each theme's palette.
            painter->setPen(option->palette.color(QPalette::Window).darker(135));
            painter->setBrush(Qt::NoBrush);
            // The half-pixel inset puts the one-pixel line on pixel centres, so antialiasing keeps
            // it sharp; the corners are rounded by 2 pixels.
            painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // A fixed 3-pixel margin around dock titles, whatever the platform's own metric is.
        if (metric == PM_DockWidgetTitleMargin)
            return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        // A standard picture depends on its kind, the reading direction and, for those
        // drawn here, the text colour. The platform style makes a new icon, reading its
        // image files, on every call, and dock and window title bars ask for theirs each
        // time they paint.
        const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
        // The colour comes from the application palette at call time. After ApplyTheme changes the
        // palette, new keys make new icons, and the old entries stay in the map.
        const QColor colour = QGuiApplication::palette().color(QPalette::WindowText);
        const auto key = std::make_tuple(pixmap, direction, colour.rgba());
        auto found = m_icons.find(key);
        if (found == m_icons.end()) {
            // Falls back to the platform icon when StylePicture gives a null icon. The fallback is
            // cached under the same key, so the platform is asked only once for it.
            QIcon icon = StylePicture(pixmap, direction, colour);
            if (icon.isNull())
                icon = QProxyStyle::standardIcon(pixmap, option, widget);
            found = m_icons.emplace(key, icon).first;
        }
        return found->second;
    }

private:
    // The tab bars of panes that share a place are the main window's own children.
    static bool isPaneTabBar(const QWidget* widget)
    {
        return widget && qobject_cast<const QMainWindow*>(widget->parentWidget());
    }

    // mutable because standardIcon is const. Entries are only added, never removed.
    mutable std::map<std::tuple<StandardPixmap, Qt::LayoutDirection, QRgb>, QIcon> m_icons;
};

} // namespace

void ApplyTheme(QMainWindow& frame, int number)
{
    // Out-of-range numbers are clamped before the colours are chosen.
    const ThemeColours c = coloursOf(AppIds::clampTheme(number));
    // The cast tells whether an earlier call already installed a ThemeStyle. Only the first call
    // creates one, so its icon cache lives on across theme changes.
    auto* style = dynamic_cast<ThemeStyle*>(QApplication::style());
    if (!style) {
        style = new ThemeStyle;
        QApplication::setStyle(style);
    }
    style->dockTitle = c.dockTitle;
    // Starts from the style's standard palette, so roles not set here keep the platform's values.
    QPalette p = style->standardPalette();
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::Base, c.base);
    // Alternate rows get the window colour, which differs from the base colour in every set.
    p.setColor(QPalette::AlternateBase, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::Highlight, c.highlight);
    // White for every theme; each highlight colour is mid to dark.
    p.setColor(QPalette::HighlightedText, Qt::white);
    // The colours above are set for every state; a disabled field must still look disabled.
    const QColor muted =
        QColor::fromRgbF((c.text.redF() + c.window.redF()) / 2, (c.text.greenF() + c.window.greenF()) / 2,
                         (c.text.blueF() + c.window.blueF()) / 2);
    // Example: Cobalt mixes black text with window 0xDD, 0xE6, 0xF3 into about 0x6E, 0x73, 0x79
    // for disabled text.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, muted);
    // A disabled field's background takes the window colour instead of the base colour.
    p.setColor(QPalette::Disabled, QPalette::Base, c.window);
    QApplication::setPalette(p);
    frame.update();
}

// Each call paints a new 18 by 16 pixmap; nothing is cached here. Coordinates are in pixels, and
// the .5 offsets put one-pixel lines on pixel centres.
QIcon ToolbarIcon(ToolbarGlyph glyph)
{
    QPixmap pm(18, 16);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shared ink colour for the magnifier and arrow glyphs.
    const QPen ink(QColor(0x30, 0x50, 0x90), 1.5);
    // A lens 9 pixels across at the top left, with a thicker handle running to the bottom right
    // corner.
    const auto magnifier = [&painter, &ink] {
        painter.setPen(ink);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(2.5, 1.5, 9, 9));
        painter.setPen(QPen(ink.color(), 2.5));
        painter.drawLine(QPointF(10.5, 9.5), QPointF(15, 14));
    };
    // A horizontal double-headed arrow from x 2 to x 16 at height `y`; `half` sets the arrowheads'
    // reach. Example: arrows(8, 3) has heads spanning y 5 to 11.
    const auto arrows = [&painter, &ink](double y, double half) {
        painter.setPen(ink);
        painter.drawLine(QPointF(2, y), QPointF(16, y));
        painter.drawLine(QPointF(2, y), QPointF(2 + half, y - half));
        painter.drawLine(QPointF(2, y), QPointF(2 + half, y + half));
        painter.drawLine(QPointF(16, y), QPointF(16 - half, y - half));
        painter.drawLine(QPointF(16, y), QPointF(16 - half, y + half));
    };
    // A sheet with its corner folded, for New and the scope's notes.
    const auto sheet = [&painter] {
        painter.setPen(QPen(QColor(0x50, 0x50, 0x60), 1));
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(11, 1.5), QPointF(14.5, 5),
                                       QPointF(14.5, 14.5), QPointF(3.5, 14.5)}));
        // The fold: from the cut corner down and across, closing the triangle the polygon left
        // open.
        painter.drawPolyline(QPolygonF({QPointF(11, 1.5), QPointF(11, 5), QPointF(14.5, 5)}));
    };
    switch (glyph) {
    case ToolbarGlyph::New:
        sheet();
        // A trace on the new sheet.
        painter.setPen(QPen(QColor(0x20, 0xA0, 0x30), 1.5));
        painter.drawPolyline(QPolygonF({QPointF(5, 11), QPointF(7.5, 7), QPointF(10, 10), QPointF(13, 7)}));
        break;
    case ToolbarGlyph::WriteShow:
    case ToolbarGlyph::WriteHide: {
        // A pen over a sheet; the arrow says which way a click goes.
        sheet();
        painter.setPen(QPen(QColor(0x30, 0x50, 0x90), 2));
        painter.drawLine(QPointF(6, 12), QPointF(12, 6));
        const bool show = glyph == ToolbarGlyph::WriteShow;
        painter.setPen(QPen(show ? QColor(0x20, 0xA0, 0x30) : QColor(0xC8, 0x20, 0x20), 1.5));
        // Two strokes at the right edge: for WriteShow, green and going down then up (13,10 to
        // 16,13 to 17.5,9); for WriteHide, red and going up then down (13,14 to 16,11 to 17.5,15).
        painter.drawLine(QPointF(13, show ? 10 : 14), QPointF(16, show ? 13 : 11));
        painter.drawLine(QPointF(16, show ? 13 : 11), QPointF(17.5, show ? 9 : 15));
        break;
    }
    case ToolbarGlyph::ScopeInfo:
        sheet();
        painter.setPen(QPen(QColor(0x30, 0x50, 0x90), 1));
        // Three text lines on the sheet, evenly 2.5 pixels apart.
        for (const double y : {6.5, 9.0, 11.5})
            painter.drawLine(QPointF(5.5, y), QPointF(12.5, y));
        break;
    case ToolbarGlyph::Open:
        painter.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
        painter.setBrush(QColor(0xF0, 0xC8, 0x50));
        // A folder whose tab runs from x 1.5 to 8.5 across the top, above a wider body.
        painter.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(7, 3.5), QPointF(8.5, 5.5),
                                       QPointF(16.5, 5.5), QPointF(16.5, 14.5), QPointF(1.5, 14.5)}));
        break;
    case ToolbarGlyph::Save:
        painter.setPen(QPen(QColor(0x20, 0x30, 0x60), 1));
        painter.setBrush(QColor(0x40, 0x60, 0xB0));
        // A disk body, with a white label window at its top edge.
        painter.drawRect(QRectF(2.5, 1.5, 13, 13));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(5.5, 1.5, 7, 5));
        break;
    case ToolbarGlyph::Print:
        // A printer with a sheet coming out.
        painter.setPen(QPen(QColor(0x40, 0x40, 0x48), 1));
        painter.setBrush(Qt::white);
        // A white sheet above, a grey body in the middle, and a white sheet coming out below.
        painter.drawRect(QRectF(5.5, 1.5, 7, 5));
        painter.setBrush(QColor(0x80, 0x80, 0x90));
        painter.drawRect(QRectF(1.5, 6.5, 15, 6));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(4.5, 10.5, 9, 4));
        break;
    case ToolbarGlyph::DefaultZoom:
        magnifier();
        painter.setPen(ink);
        // A square inside the lens for the default zoom.
        painter.drawRect(QRectF(4.5, 3.5, 5, 5));
        break;
    case ToolbarGlyph::Zoom:
        magnifier();
        painter.setPen(ink);
        // A plus sign inside the lens, centred at (7, 6).
        painter.drawLine(QPointF(4.5, 6), QPointF(9.5, 6));
        painter.drawLine(QPointF(7, 3.5), QPointF(7, 8.5));
        break;
    case ToolbarGlyph::Cursors:
        // Two full-height vertical lines in two colours, 6 pixels apart, for the two cursors.
        painter.setPen(QPen(QColor(0xC8, 0x00, 0xC8), 2));
        painter.drawLine(QPointF(6, 1), QPointF(6, 15));
        painter.setPen(QPen(QColor(0x64, 0xC8, 0xFA), 2));
        painter.drawLine(QPointF(12, 1), QPointF(12, 15));
        break;
    case ToolbarGlyph::Pan:
        // One arrow across the middle; PanBoth draws two smaller ones above and below.
        arrows(8, 3);
        break;
    case ToolbarGlyph::PanBoth:
        arrows(4.5, 2.5);
        arrows(11.5, 2.5);
        break;
    case ToolbarGlyph::Start:
        painter.setBrush(QColor(0x20, 0xA0, 0x30));
        painter.setPen(Qt::NoPen);
        // A right-pointing triangle, with no outline.
        painter.drawPolygon(QPolygon({QPoint(5, 2), QPoint(15, 8), QPoint(5, 14)}));
        break;
    case ToolbarGlyph::Stop:
        painter.setBrush(QColor(0xC8, 0x20, 0x20));
        painter.setPen(Qt::NoPen);
        painter.drawRect(4, 3, 10, 10);
        break;
    case ToolbarGlyph::Comms:
        painter.setPen(QPen(QColor(0x30, 0x50, 0x90), 2));
        // A zigzag of three strokes across the glyph.
        painter.drawLine(2, 12, 7, 4);
        painter.drawLine(7, 4, 11, 12);
        painter.drawLine(11, 12, 16, 4);
        break;
    }
    return QIcon(pm);
}
