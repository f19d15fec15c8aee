/*
 * Lists the optional dialogs as check boxes, ticked while the dialog is shown, and writes each
 * change to the settings store at once. The hide flags read at opening are kept in entry order.
 * reject() writes them all back, so Cancel undoes changes that were already saved, while OK keeps
 * them.
 */
#include "dlgoptionaldlgs.h"

#include "dialogbuttons.h"

#include "dlgstartup.h"

#include "files/chartrecorderdoc.h"
#include "platform/settingsstore.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The start-up dialog; and the question before a recording not saved is discarded, whose
// "Do not ask again" would otherwise have no way back.
const std::vector<CDlgOptionalDlgs::Entry> CDlgOptionalDlgs::kEntries = {
    {CDlgStartup::kTemplate, "Display Startup Dialog"},
    {CChartRecorderDoc::kDiscardRecordingDialog, "Ask before discarding a recording not saved"}};

CDlgOptionalDlgs::CDlgOptionalDlgs(QWidget* parent) : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(tr("Optional Dialogs"));
    m_list->setObjectName(QStringLiteral("optionalList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    const SettingsStore& settings = SettingsStore::instance();
    for (const Entry& e : kEntries) {
        const bool hidden = settings.isDialogHidden(e.dialog);
        // Recorded as each item is built. The itemChanged handler is connected only after the
        // initial check states are set, so filling the list writes nothing to the settings.
        m_hiddenAtOpen.push_back(hidden);
        auto* item = new QListWidgetItem(tr(e.text), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(hidden ? Qt::Unchecked : Qt::Checked);
    }
    m_list->setCurrentRow(0);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = m_list->row(item);
        // The row indexes kEntries, because the items were added in that order.
        if (row >= 0 && row < int(kEntries.size()))
            SettingsStore::instance().setDialogHidden(kEntries[std::size_t(row)].dialog,
                                                      item->checkState() != Qt::Checked);
    });

    QDialogButtonBox* buttons = OkCancelHelpButtons(*this, [this] { emit helpRequested(kTemplate); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
}

void CDlgOptionalDlgs::reject()
{
    for (std::size_t i = 0; i < kEntries.size(); ++i)
        SettingsStore::instance().setDialogHidden(kEntries[i].dialog, m_hiddenAtOpen[i]);
    QDialog::reject();
}
