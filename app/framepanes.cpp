#include "framepanes.h"

#include "appids.h"
#include "mainframe.h"
#include "pictures.h"
#include "qrlabapp.h"
#include "scopelist.h"
#include "themes.h"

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
#include <QMainWindow>
#include <QScrollArea>

#include <algorithm>

namespace {

// The order the panes are placed in by default (the summary goes below the timebase).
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
        return m_summaryPanel = new CPanelSummary(m_host, *m_analogPanel, *m_digitalPanel, dock);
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

void CFramePanes::placeDefault(QDockWidget* dock, int id)
{
    using namespace AppIds;
    switch (id) {
    case kPaneCursors:
        m_window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        break;
    case kPaneSummary:
        if (QDockWidget* timebase = pane(kPaneTimebase))
            m_window.splitDockWidget(timebase, dock, Qt::Vertical);
        else
            m_window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        break;
    case kPaneTimebase:
        m_window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        break;
    case kPaneDigital:
        // Under the analog channels, in one column of channel panels.
        if (QDockWidget* analog = pane(kPaneAnalog))
            m_window.splitDockWidget(analog, dock, Qt::Vertical);
        else
            m_window.addDockWidget(Qt::RightDockWidgetArea, dock);
        break;
    default:
        // A column of its own at the right.
        m_window.addDockWidget(Qt::RightDockWidgetArea, dock, Qt::Horizontal);
        break;
    }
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
    // Each panel gets the room its controls need: the channel panels their heights, the
    // triggers its width, the timebase its height.
    const auto hint = [this](int id) {
        QDockWidget* dock = pane(id);
        auto* scroll = dock ? qobject_cast<QScrollArea*>(dock->widget()) : nullptr;
        return scroll && scroll->widget() ? scroll->widget()->sizeHint() : QSize();
    };
    QDockWidget* analog = pane(AppIds::kPaneAnalog);
    QDockWidget* digital = pane(AppIds::kPaneDigital);
    if (analog && digital)
        m_window.resizeDocks({analog, digital},
                             {hint(AppIds::kPaneAnalog).height(), hint(AppIds::kPaneDigital).height()},
                             Qt::Vertical);
    if (QDockWidget* triggers = pane(AppIds::kPaneTriggers))
        m_window.resizeDocks({triggers}, {hint(AppIds::kPaneTriggers).width()}, Qt::Horizontal);
    // The timebase shares the middle column with the graphs: a third of the window at most,
    // the rest scrolls.
    if (QDockWidget* timebase = pane(AppIds::kPaneTimebase))
        m_window.resizeDocks({timebase},
                             {std::min(hint(AppIds::kPaneTimebase).height(), m_window.height() / 3)},
                             Qt::Vertical);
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
    dock->setVisible(dock->isHidden());
    if (id == AppIds::kPaneAnalog || id == AppIds::kPaneDigital)
        AttachPanels();
    emit changed();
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
    SettingsStore::instance().writeInt(QStringLiteral("Settings"), QStringLiteral("KnobMultiTurnTipShown"),
                                       0);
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
