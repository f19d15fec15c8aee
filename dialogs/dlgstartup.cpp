/*
 * Builds and runs the start-up choice dialog: four exclusive radio buttons, a list of recent
 * files, a do-not-show box and a vertical button column, beside a fixed-size picture. exec first
 * resets the result and skips the dialog entirely when the settings store marks it hidden.
 * Otherwise accept turns the checked radio button into action(), plus, for a recent file, the
 * selected row's stored full path into chosenPath(). Browse, reached from its button or from OK on
 * the recent-file choice with no row selected, closes the dialog as rejected with action Browse,
 * so callers must read action() and not only the result.
 */
#include "dlgstartup.h"

#include "dialogbuttons.h"

#include "platform/settingsstore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A fixed area that stretches its picture over its frame's inside on every paint; without
// a picture it stays empty.
class SidebarPicture : public QFrame
{
public:
    SidebarPicture(const QString& path, QWidget* parent) : QFrame(parent)
    {
        // Read as BMP whatever the name says: asking every image plugin costs more than the picture.
        if (!path.isEmpty())
            m_picture = QImageReader(path, "bmp").read();
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // frameWidth() is the border on one side, and it depends on the style set just above, so
        // each dimension adds it twice to leave an inside of exactly kSidebarWidth by
        // kSidebarHeight.
        const int frame = 2 * frameWidth();
        setFixedSize(CDlgStartup::kSidebarWidth + frame, CDlgStartup::kSidebarHeight + frame);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        if (m_picture.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // contentsRect is the frame's inside, so any picture is scaled to fill it whatever its own
        // size or aspect ratio.
        p.drawImage(contentsRect(), m_picture);
    }

private:
    QImage m_picture;
};

} // namespace

CDlgStartup::CDlgStartup(const QStringList& recentFiles, const QString& sidebarPath, QWidget* parent)
    : QDialog(parent), m_newSingle(new QRadioButton(tr("Create a &new single channel scope..."), this)),
      m_newMulti(new QRadioButton(tr("Create a &new multi-channel scope..."), this)),
      m_preset(new QRadioButton(tr("Open a &pre-configured scope..."), this)),
      m_existing(new QRadioButton(tr("Open an &existing scope"), this)), m_recent(new QTreeWidget(this)),
      m_dontShow(new QCheckBox(tr("&Do not show this dialog again"), this))
{
    setWindowTitle(tr("Varnesk Startup"));
    m_newSingle->setObjectName(QStringLiteral("newSingleRadio"));
    m_newMulti->setObjectName(QStringLiteral("newMultiRadio"));
    m_preset->setObjectName(QStringLiteral("presetRadio"));
    m_existing->setObjectName(QStringLiteral("existingRadio"));
    m_recent->setObjectName(QStringLiteral("recentList"));
    m_dontShow->setObjectName(QStringLiteral("dontShowCheck"));

    auto* group = new QButtonGroup(this);
    // Grouped, the buttons exclude each other, so from the next line on exactly one is checked.
    for (QRadioButton* radio : {m_newSingle, m_newMulti, m_preset, m_existing})
        group->addButton(radio);
    m_newSingle->setChecked(true);

    m_recent->setColumnCount(1);
    m_recent->setHeaderLabels({tr("Name")});
    m_recent->setColumnWidth(0, kNameColumnWidth);
    m_recent->setRootIsDecorated(false);
    m_recent->setItemsExpandable(false);
    m_recent->setUniformRowHeights(true);
    m_recent->setAllColumnsShowFocus(true);
    m_recent->setSelectionMode(QAbstractItemView::SingleSelection);
    m_recent->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_recent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row shows only the file name but keeps the full path under Qt::UserRole for accept to read
    // back: a path ending in "scopes/a.scp" shows as "a.scp", with the full path as its tooltip.
    for (const QString& path : recentFiles) {
        auto* row = new QTreeWidgetItem(m_recent, {QFileInfo(path).fileName()});
        row->setData(0, Qt::UserRole, path);
        row->setToolTip(0, path);
    }
    // The first, newest row starts selected, so OK on the existing choice opens it. With no recent
    // files the list is disabled, and OK on that choice goes to browse.
    if (m_recent->topLevelItemCount() > 0) {
        m_recent->setCurrentItem(m_recent->topLevelItem(0));
        m_recent->topLevelItem(0)->setSelected(true);
    } else {
        m_recent->setEnabled(false);
    }
    // Choosing a row by hand chooses what the row is for.
    connect(m_recent, &QTreeWidget::itemClicked, this, [this] { m_existing->setChecked(true); });
    // The constructor's setCurrentItem also raises this signal. The focus test limits the switch
    // to keyboard moves made inside the list.
    connect(m_recent, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current && m_recent->hasFocus())
            m_existing->setChecked(true);
    });
    connect(m_recent, &QTreeWidget::itemDoubleClicked, this, [this] {
        m_existing->setChecked(true);
        accept();
    });

    QDialogButtonBox* buttons = OkCancelHelpButtons(
        *this, [this] { emit helpRequested(kTemplate); }, Qt::Vertical);
    auto* browseButton = new QPushButton(tr("&Browse for file..."), this);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    // As an action-role button it neither accepts nor rejects by itself; its click runs browse.
    buttons->addButton(browseButton, QDialogButtonBox::ActionRole);
    connect(browseButton, &QPushButton::clicked, this, &CDlgStartup::browse);

    auto* sidebar = new SidebarPicture(sidebarPath, this);
    sidebar->setObjectName(QStringLiteral("sidebar"));

    auto* choices = new QVBoxLayout;
    choices->addWidget(m_newSingle);
    choices->addWidget(m_newMulti);
    choices->addWidget(m_preset);
    choices->addWidget(m_existing);
    auto* listIndent = new QHBoxLayout;
    listIndent->addSpacing(20);
    listIndent->addWidget(m_recent, 1);
    choices->addLayout(listIndent, 1);
    choices->addWidget(m_dontShow);

    auto* layout = new QHBoxLayout(this);
    // AlignTop keeps the fixed-size picture at the top when the dialog grows taller.
    layout->addWidget(sidebar, 0, Qt::AlignTop);
    layout->addLayout(choices, 1);
    layout->addWidget(buttons);
}

int CDlgStartup::exec()
{
    // Reset on every call, so values from an earlier run never carry over, not even when the
    // dialog is skipped.
    m_action = Action::None;
    m_chosenPath.clear();
    if (SettingsStore::instance().isDialogHidden(kTemplate)) {
        // setResult keeps result() in line with the code returned without showing.
        setResult(Rejected);
        return Rejected;
    }
    return QDialog::exec();
}

QTreeWidgetItem* CDlgStartup::selectedRow() const
{
    const QList<QTreeWidgetItem*> rows = m_recent->selectedItems();
    // Single selection leaves at most one row; nullptr when none is selected.
    return rows.isEmpty() ? nullptr : rows.first();
}

void CDlgStartup::accept()
{
    // The user pressed OK with the box ticked, whichever way the choice then goes.
    if (m_dontShow->isChecked())
        SettingsStore::instance().setDialogHidden(kTemplate, true);
    if (m_existing->isChecked()) {
        const QTreeWidgetItem* row = selectedRow();
        // The hide flag is already stored above, and browse closes as rejected.
        if (!row) {
            browse();
            return;
        }
        m_action = Action::OpenExisting;
        m_chosenPath = row->data(0, Qt::UserRole).toString();
    } else if (m_newMulti->isChecked()) {
        m_action = Action::NewMultiChannel;
    } else if (m_preset->isChecked()) {
        m_action = Action::OpenPreset;
    } else {
        m_action = Action::NewSingleChannel;
    }
    QDialog::accept();
}

void CDlgStartup::browse()
{
    // Closes as Cancel; the caller runs the Open command.
    m_action = Action::Browse;
    m_chosenPath.clear();
    // Rejecting makes exec return Rejected, so only action() tells this apart from Cancel.
    QDialog::reject();
}
