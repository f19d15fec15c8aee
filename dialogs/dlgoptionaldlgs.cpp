#include "dlgoptionaldlgs.h"

#include "dlgstartup.h"
#include "platform/settingsstore.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDlgOptionalDlgs::CDlgOptionalDlgs(QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this)),
      m_startupHiddenAtOpen(SettingsStore::instance().isDialogHidden(CDlgStartup::kTemplate))
{
    setWindowTitle(tr("Optional Dialogs"));
    m_list->setObjectName(QStringLiteral("optionalList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* startup = new QListWidgetItem(tr("Display Startup Dialog"), m_list);
    startup->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    startup->setCheckState(m_startupHiddenAtOpen ? Qt::Unchecked : Qt::Checked);
    m_list->setCurrentItem(startup);
    connect(m_list, &QListWidget::itemChanged, this, [startup](QListWidgetItem* item) {
        if (item == startup)
            SettingsStore::instance().setDialogHidden(CDlgStartup::kTemplate,
                                                      item->checkState() != Qt::Checked);
    });

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* help = new QPushButton(tr("&Help"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(help, QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgOptionalDlgs::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgOptionalDlgs::reject);
    connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kTemplate); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
}

void CDlgOptionalDlgs::reject()
{
    SettingsStore::instance().setDialogHidden(CDlgStartup::kTemplate, m_startupHiddenAtOpen);
    QDialog::reject();
}
