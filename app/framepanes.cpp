#include "framepanes.h"

#include "appids.h"
#include "mainframe.h"
#include "pictures.h"
#include "qrlabapp.h"
#include "scopelist.h"
#include "themes.h"

#include "panels/knobtip.h"
#include "panels/panelchannels.h"
#include "panels/panelcursors.h"
#include "panels/panelsummary.h"
#include "panels/paneltimebase.h"
#include "panels/paneltriggers.h"
#include "platform/settingsstore.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>

#include <algorithm>
#include <array>

namespace {

// The order the panes are created and placed in by default.
constexpr int kPaneOrder[] = {AppIds::kPaneCursors,  AppIds::kPaneAnalog,   AppIds::kPaneDigital,
                              AppIds::kPaneTriggers, AppIds::kPaneTimebase, AppIds::kPaneSummary};

// X11's key symbol of the right Control key: Qt names both Control keys alike.
constexpr quint32 kRightControlKeySym = 0xffe4;

// The pane icon strip: eight 16 x 16 slots, pure green transparent.
QIcon paneIcon(const QString& installFolder, int slot)
{
    static QImage strip;
    if (strip.isNull()) {
        strip = ReadBitmapFile(installFolder + QStringLiteral("/PaneIcons.bmp"))
                    .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                if (strip.pixel(x, y) == qRgb(0, 255, 0))
                    strip.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    if (slot < 0 || strip.isNull() || strip.width() < (slot + 1) * 16)
        return {};
    return QIcon(QPixmap::fromImage(strip.copy(slot * 16, 0, 16, qMin(16, strip.height()))));
}

} // namespace

CFramePanes::CFramePanes(QMainWindow& window, CQRLabApp& app, const CScopeList& scopes, PanelHost& host)
    : QObject(&window), m_window(window), m_app(app), m_scopes(scopes), m_host(host)
{
    qApp->installEventFilter(this);
    m_rightControl = [this] { return m_rightControlDown; };
    // The side panes run the window's full height; the bottom ones sit under the graphs only.
    window.setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    window.setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    window.setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    window.setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    // The columns' tabs stand along their outer edges, where their titles fit.
    window.setTabPosition(Qt::LeftDockWidgetArea, QTabWidget::West);
    window.setTabPosition(Qt::RightDockWidgetArea, QTabWidget::East);
}

CFramePanes::~CFramePanes()
{
    qApp->removeEventFilter(this);
}

QDockWidget* CFramePanes::pane(int id) const
{
    const auto it = m_panes.find(id);
    return it == m_panes.end() ? nullptr : it->second;
}

QDockWidget* CFramePanes::createPane(int id)
{
    const AppIds::PaneInfo* info = AppIds::findPane(id);
    auto* dock = new QDockWidget(tr(info->title), &m_window);
    dock->setObjectName(QStringLiteral("Pane%1").arg(id));
    dock->setWindowIcon(paneIcon(m_app.installFolder(), info->iconSlot));
    // A pane scrolls a panel that does not fit; a pane whose panel is still to come is an
    // empty place that layouts and toggles can move.
    auto* scroll = new QScrollArea(dock);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(190, id == AppIds::kPaneSummary ? 30 : 120);
    if (QWidget* panel = createPanel(id, dock))
        scroll->setWidget(panel);
    dock->setWidget(scroll);
    connect(dock, &QDockWidget::visibilityChanged, this, &CFramePanes::changed);
    m_panes[id] = dock;
    return dock;
}

QWidget* CFramePanes::createPanel(int id, QDockWidget* dock)
{
    using namespace AppIds;
    switch (id) {
    case kPaneAnalog:
        return m_analogPanel = new CPanelChannels(m_host, ChannelId::Set::Analog, dock);
    case kPaneDigital:
        return m_digitalPanel = new CPanelDigiChannels(m_host, dock);
    case kPaneCursors:
        return m_cursorsPanel = new CPanelCursors(m_host, dock);
    case kPaneTimebase:
        return m_timebasePanel = new CPanelTimebase(m_host, dock);
    case kPaneTriggers:
        return m_triggersPanel = new CPanelTriggers(m_host, dock);
    case kPaneSummary:
        // Created after both channel panels: its check boxes go through them.
        return m_summaryPanel = new CPanelSummary(m_host, dock);
    default:
        return nullptr;
    }
}

bool CFramePanes::inPane(const QObject* object) const
{
    for (const QObject* o = object; o; o = o->parent())
        if (qobject_cast<const QDockWidget*>(o))
            return std::any_of(m_panes.begin(), m_panes.end(), [o](const auto& p) { return p.second == o; });
    return false;
}

bool CFramePanes::inSetupColumn(int id)
{
    return id == AppIds::kPaneAnalog || id == AppIds::kPaneDigital;
}

void CFramePanes::placeDefault(QDockWidget* dock, int id)
{
    // Two columns of tabbed panes, so the graphs keep the room between them: the channel
    // panels at the left, the triggers, timebase, cursors and summary at the right. Each
    // pane joins the tabs of its column's first pane already placed.
    const Qt::DockWidgetArea area = inSetupColumn(id) ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea;
    QDockWidget* first = nullptr;
    for (int other : kPaneOrder) {
        QDockWidget* placed = other == id ? nullptr : pane(other);
        if (placed && inSetupColumn(other) == inSetupColumn(id) && m_window.dockWidgetArea(placed) == area &&
            !placed->isHidden() && !placed->isFloating()) {
            first = placed;
            break;
        }
    }
    if (first)
        m_window.tabifyDockWidget(first, dock);
    else
        m_window.addDockWidget(area, dock);
    dock->show();
}

void CFramePanes::placeAllDefault()
{
    for (const auto& [id, dock] : m_panes) {
        dock->setFloating(false);
        m_window.removeDockWidget(dock);
    }
    for (int id : kPaneOrder)
        if (QDockWidget* dock = pane(id))
            placeDefault(dock, id);
    sizeDefault();
}

void CFramePanes::sizeDefault()
{
    // The analog channels and the timebase are in front; each column is as wide as the
    // widest panel it holds, and every panel has the column's full height.
    std::array<int, 2> widths{0, 0};
    std::array<QDockWidget*, 2> columns{nullptr, nullptr};
    for (const auto& [id, dock] : m_panes) {
        auto* scroll = qobject_cast<QScrollArea*>(dock->widget());
        const int column = inSetupColumn(id) ? 0 : 1;
        if (scroll && scroll->widget())
            widths[column] = std::max(
                widths[column],
                scroll->widget()->sizeHint().expandedTo(scroll->widget()->minimumSizeHint()).width());
        if (!columns[column])
            columns[column] = dock;
    }
    for (int front : {AppIds::kPaneAnalog, AppIds::kPaneTimebase})
        if (QDockWidget* dock = pane(front))
            dock->raise();
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (int column : {0, 1}) {
        if (columns[column] && widths[column] > 0) {
            docks << columns[column];
            // Room for the scroll bar a short window gives the panel, and for the column's tabs.
            sizes << widths[column] + m_window.style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                         tabsWidth(columns[column]);
        }
    }
    m_window.resizeDocks(docks, sizes, Qt::Horizontal);
}

void CFramePanes::Create()
{
    for (int id : kPaneOrder)
        placeDefault(createPane(id), id);
    sizeDefault();
    // The user layout falls back to the default one by itself; applying the default
    // after it as well would overwrite the user's saved arrangement at every start.
    ApplyUserLayout();
    m_created = true;
    emit panelsCreated();
    AttachPanels();
}

void CFramePanes::Destroy()
{
    for (auto& [id, dock] : m_panes) {
        m_window.removeDockWidget(dock);
        delete dock;
    }
    m_panes.clear();
    m_analogPanel = m_digitalPanel = nullptr;
    m_cursorsPanel = nullptr;
    m_summaryPanel = nullptr;
    m_timebasePanel = nullptr;
    m_triggersPanel = nullptr;
    m_created = false;
}

void CFramePanes::Toggle(int id)
{
    QDockWidget* dock = pane(id);
    if (!dock)
        return;
    if (dock->isHidden() || behindTab(dock))
        Show(id);
    else
        Close(id);
}

void CFramePanes::Show(int id)
{
    QDockWidget* dock = pane(id);
    if (!dock)
        return;
    dock->show();
    dock->raise();
    m_window.layout()->activate();
    if (inSetupColumn(id))
        AttachPanels();
    emit changed();
}

void CFramePanes::Close(int id)
{
    QDockWidget* dock = pane(id);
    if (!dock || dock->isHidden())
        return;
    dock->hide();
    // The tabs of the place it left follow at once, so the commands' checks read them right.
    m_window.layout()->activate();
    if (inSetupColumn(id))
        AttachPanels();
    emit changed();
}

const QTabBar* CFramePanes::tabBarOf(const QDockWidget* dock, int& index) const
{
    // The main window keeps a tab bar for each place panes share, with their titles, and
    // hides those it has no use for.
    for (const QTabBar* bar : m_window.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
        for (index = 0; !bar->isHidden() && index < bar->count(); ++index)
            if (bar->tabText(index) == dock->windowTitle())
                return bar;
    return nullptr;
}

int CFramePanes::tabsWidth(const QDockWidget* dock) const
{
    int index = 0;
    const QTabBar* bar = tabBarOf(dock, index);
    const bool beside = bar && (bar->shape() == QTabBar::RoundedEast || bar->shape() == QTabBar::RoundedWest);
    return beside ? bar->sizeHint().width() : 0;
}

bool CFramePanes::behindTab(const QDockWidget* dock) const
{
    int index = 0;
    const QTabBar* bar = dock->isHidden() || dock->isFloating() ? nullptr : tabBarOf(dock, index);
    return bar && bar->currentIndex() != index;
}

bool CFramePanes::shown(int id) const
{
    const QDockWidget* dock = pane(id);
    return dock && !dock->isHidden() && !behindTab(dock);
}

void CFramePanes::AttachPanels()
{
    // The panels arrive later; the frame already tracks which channel panes are hidden.
    QDockWidget* analog = pane(AppIds::kPaneAnalog);
    QDockWidget* digital = pane(AppIds::kPaneDigital);
    m_analogHidden = !analog || analog->isHidden();
    m_digitalHidden = !digital || digital->isHidden();
    emit channelPanesShown(!m_analogHidden, !m_digitalHidden);
}

QString CFramePanes::userLayoutPath() const
{
    return m_app.userFolder() + QLatin1Char('/') + QLatin1String(LayoutFile::kUserFileName);
}

QString CFramePanes::defaultLayoutPath() const
{
    return m_app.installFolder() + QLatin1Char('/') + QLatin1String(LayoutFile::kDefaultFileName);
}

LayoutFile::Layout CFramePanes::currentLayout() const
{
    LayoutFile::Layout layout;
    for (const auto& [id, dock] : m_panes)
        layout.paneIds.append(id);
    layout.dockState = m_window.saveState();
    return layout;
}

void CFramePanes::RepairPanes()
{
    if (m_panes.empty())
        return;
    for (const AppIds::PaneInfo& p : AppIds::kPanes) {
        if (!pane(p.id))
            placeDefault(createPane(p.id), p.id);
        // A layout saved under another language shows this language's titles.
        pane(p.id)->setWindowTitle(tr(p.title));
    }
}

void CFramePanes::ApplyUserLayout()
{
    if (m_panes.empty())
        return;
    const QString path = userLayoutPath();
    const std::optional<LayoutFile::Layout> layout =
        LayoutFile::read(path, QLatin1String(LayoutFile::kUserSection));
    if (layout && layout->hasPane(AppIds::kPaneDigital)) {
        m_window.restoreState(layout->dockState);
    } else {
        // A layout from before the digital channels pane existed is thrown away.
        if (layout)
            QFile::remove(path);
        ApplyDefaultLayout();
    }
    RepairPanes();
    AttachPanels();
    emit changed();
}

void CFramePanes::ApplyDefaultLayout()
{
    if (m_scopes.isEmpty() || m_panes.empty())
        return;
    const QString path = defaultLayoutPath();
    if (m_rightControl && m_rightControl()) {
        LayoutFile::write(path, QLatin1String(LayoutFile::kDefaultSection), currentLayout());
    } else if (const auto layout = LayoutFile::read(path, QLatin1String(LayoutFile::kDefaultSection));
               layout && m_window.restoreState(layout->dockState)) {
        RepairPanes();
    } else {
        // No usable default layout file: the built-in placement.
        placeAllDefault();
    }
    emit defaultLayoutApplied();
    SaveUserLayout();
}

void CFramePanes::OnDefaultLayoutCommand()
{
    ApplyDefaultLayout();
    AttachPanels();
    // The knobs' tip is learnt again, also on the panels open now.
    CKnobTip::Relearn();
    emit changed();
}

bool CFramePanes::ApplyProjectLayout(const QString& scopePath)
{
    const QString path = LayoutFile::projectLayoutPath(scopePath);
    const auto layout = LayoutFile::read(path, QLatin1String(LayoutFile::kProjectSection));
    if (!layout)
        return false;
    if (layout->hasPane(AppIds::kPaneDigital)) {
        m_window.restoreState(layout->dockState);
    } else {
        QFile::remove(path);
        ApplyDefaultLayout();
    }
    RepairPanes();
    AttachPanels();
    return true;
}

bool CFramePanes::SaveProjectLayout(const QString& scopePath)
{
    if (m_panes.empty())
        return false;
    return LayoutFile::write(LayoutFile::projectLayoutPath(scopePath),
                             QLatin1String(LayoutFile::kProjectSection), currentLayout());
}

bool CFramePanes::SaveUserLayout()
{
    if (m_panes.empty())
        return false;
    return LayoutFile::write(userLayoutPath(), QLatin1String(LayoutFile::kUserSection), currentLayout());
}

void CFramePanes::SetTheme(int number)
{
    number = AppIds::clampTheme(number);
    m_app.setTheme(number);
    ApplyTheme(m_window, number);
    emit changed();
}

void CFramePanes::StoreThemeAndLayout()
{
    SettingsStore::instance().writeInt(QStringLiteral("Settings"), QStringLiteral("Theme"), m_app.theme());
    SaveUserLayout();
}

bool CFramePanes::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ChildPolished && watched == &m_window) {
        // The tabs of panes that share a place are as long as their titles; none is cut short.
        if (auto* bar = qobject_cast<QTabBar*>(static_cast<QChildEvent*>(e)->child()))
            bar->setElideMode(Qt::ElideNone);
    }
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Control && k->nativeVirtualKey() == kRightControlKeySym)
            m_rightControlDown = e->type() == QEvent::KeyPress;
    } else if (e->type() == QEvent::ShortcutOverride && m_isAccelerator) {
        // Left unaccepted, the key goes on to the window's shortcut instead of the box.
        // Only command keys: a typed character always goes to the box.
        auto* k = static_cast<QKeyEvent*>(e);
        const bool commandKey =
            (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
            (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35);
        if (commandKey && m_isAccelerator(QKeySequence(k->keyCombination())) && inPane(watched)) {
            e->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}
